#pragma once

#include <string>

// Why the interface could not be opened, when the driver can tell more than its status code:
// another program holds it, the user may not open it, or (vendor library on Linux) the kernel's
// own serial driver holds it.
struct OpenRefusal {
    enum class Reason { None, InUse, PermissionDenied, HeldByKernelDriver };
    Reason reason = Reason::None;
    std::string device;  // the device's name in the system, when the driver knows it
};
