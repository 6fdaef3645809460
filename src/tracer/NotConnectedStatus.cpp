#include "tracer/NotConnectedStatus.h"

#include "base/LineEnd.h"
#include "link/OpenRefusal.h"

namespace {

const char* const kNoInterfaceStatus = "No Caldrix USB Devices Found!";
const char* const kInUse =
    "The USB interface is in use by another program. Close that program, then click Refresh USB.";
const char* const kInterfaceNamed = "The USB interface";  // then the device's name, if known
const char* const kPermissionDenied =
    " cannot be opened: permission denied. Install the package's udev rule for the cradle and "
    "plug the cradle in again, or add your user to the dialout group and log in again.";
const char* const kHeldByKernelDriver =
    " is held by the kernel's serial driver, so the D2XX library cannot open it. Set "
    "Driver=serial in Interface.ini, or unbind the kernel's driver from the cradle.";
const char* const kLibraryNamed = "The driver library";  // then the library's name
const char* const kLibraryMissing =
    " cannot be loaded. Install the cradle chip maker's D2XX driver, or set Driver=serial in "
    "Interface.ini, then click Refresh USB.";
const char* const kPortNamed = "The port";  // then the port's name
const char* const kPortMissing =
    " does not exist. Plug the cradle in, or correct Port= in Interface.ini, then click Refresh "
    "USB.";

std::string Named(const char* what, const std::string& name) {
    return name.empty() ? std::string(what) : std::string(what) + " " + name;
}

}  // namespace

std::string RefusalCause(const OpenRefusal& refusal) {
    switch (refusal.reason) {
        case OpenRefusal::Reason::None:
            break;
        case OpenRefusal::Reason::InUse:
            return kInUse;
        case OpenRefusal::Reason::PermissionDenied:
            return Named(kInterfaceNamed, refusal.device) + kPermissionDenied;
        case OpenRefusal::Reason::HeldByKernelDriver:
            return Named(kInterfaceNamed, refusal.device) + kHeldByKernelDriver;
        case OpenRefusal::Reason::LibraryMissing:
            return Named(kLibraryNamed, refusal.device) + kLibraryMissing;
        case OpenRefusal::Reason::PortMissing:
            return Named(kPortNamed, refusal.device) + kPortMissing;
    }
    return std::string();
}

std::string NotConnectedStatus(const OpenRefusal& refusal) {
    const std::string cause = RefusalCause(refusal);
    return cause.empty() ? std::string(kNoInterfaceStatus)
                         : std::string(kNoInterfaceStatus) + kCrLf + cause;
}
