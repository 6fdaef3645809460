#pragma once

#include <cstdint>
#include <string>

// Keeping a serial device to one program at a time, and telling why one cannot be opened.
enum class PortAccess {
    Granted,           // the device is this program's
    InUse,             // another program holds it
    PermissionDenied,  // the user may not open it
    Missing,           // there is no such device
    Failed,            // it cannot be opened for another reason
};

// A serial device held for this program alone while the lock lives. The lock is taken on the
// device itself, whatever name it is reached by: a second program that comes through a symbolic
// link or another name of the same device is refused too. Taken before the port is opened and
// given up after it is closed.
class PortLock {
public:
    PortLock() = default;
    ~PortLock();
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    // Takes the device `path`. InUse when another program holds it; PermissionDenied, Missing or
    // Failed when it cannot be opened at all. Where the system itself gives an open serial port to
    // one program only, nothing needs taking and the answer is Granted.
    PortAccess acquire(const std::string& path);
    // Gives the device up (also done by the destructor).
    void release();

private:
    std::intptr_t handle_ = -1;
};

// Why the device `path` cannot be opened now, when the port's own open has failed: Granted when
// nothing stands in the way that can be named.
PortAccess ProbePort(const std::string& path);
