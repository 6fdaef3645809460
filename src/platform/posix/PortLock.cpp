#include "platform/PortLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

PortAccess AccessOfOpenError(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return PortAccess::PermissionDenied;
        case EBUSY:  // a terminal in exclusive mode
            return PortAccess::InUse;
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
            return PortAccess::Missing;
        default:
            return PortAccess::Failed;
    }
}

// Opens the device without waiting for a carrier and without making it the controlling terminal.
int OpenDevice(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// An exclusive lock on the device the descriptor is open on; false when another holds one.
// A device that takes no locks at all is left to the port's own exclusive open.
bool LockDevice(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    return errno != EWOULDBLOCK && errno != EAGAIN;
}

}  // namespace

PortLock::~PortLock() { release(); }

PortAccess PortLock::acquire(const std::string& path) {
    release();
    const int fd = OpenDevice(path);
    if (fd < 0) return AccessOfOpenError(errno);
    if (!LockDevice(fd)) {
        ::close(fd);
        return PortAccess::InUse;
    }
    handle_ = fd;
    return PortAccess::Granted;
}

void PortLock::release() {
    if (handle_ < 0) return;
    // Closing the descriptor ends the lock.
    ::close(static_cast<int>(handle_));
    handle_ = -1;
}

PortAccess ProbePort(const std::string& path) {
    PortLock probe;
    return probe.acquire(path);
}
