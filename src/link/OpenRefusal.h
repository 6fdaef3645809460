#pragma once

#include <string>

// Why the interface could not be opened, when the driver can tell more than its status code:
// the driver library cannot be loaded, another program holds the interface, the user may not
// open it, (vendor library on Linux) the kernel's own serial driver holds it, or the configured
// port does not exist.
struct OpenRefusal {
    enum class Reason { None, InUse, PermissionDenied, HeldByKernelDriver, LibraryMissing, PortMissing };
    Reason reason = Reason::None;
    std::string device;  // the device's name in the system (LibraryMissing: the library's name),
                         // when the driver knows it
};
