#include "platform/PortLock.h"

#include <windows.h>

// A COM port is opened for one program at a time by the system itself: there is nothing to take
// before the port is opened, and an open that fails tells why.

PortLock::~PortLock() { release(); }

PortAccess PortLock::acquire(const std::string&) { return PortAccess::Granted; }

void PortLock::release() { handle_ = -1; }

PortAccess ProbePort(const std::string& path) {
    const std::string device = path.rfind("\\\\.\\", 0) == 0 ? path : "\\\\.\\" + path;
    const HANDLE handle = ::CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return PortAccess::Granted;
    }
    switch (::GetLastError()) {
        case ERROR_ACCESS_DENIED:  // what a COM port held by another program answers
        case ERROR_SHARING_VIOLATION:
            return PortAccess::InUse;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return PortAccess::Missing;
        default:
            return PortAccess::Failed;
    }
}
