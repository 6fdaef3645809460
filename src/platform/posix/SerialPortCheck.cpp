#include "platform/SerialPortCheck.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The kernel's class of a character device ("tty", "mem", ...), or empty when the system does
// not tell (no sysfs, or a device sysfs does not list, such as a pseudo-terminal).
std::string DeviceClass(dev_t device) {
    const std::filesystem::path link = "/sys/dev/char/" + std::to_string(major(device)) + ":" +
                                       std::to_string(minor(device)) + "/subsystem";
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    return error ? std::string() : target.filename().string();
}

}  // namespace

std::string SerialPortProblem(const std::string& port) {
    struct stat info {};
    if (::stat(port.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return "does not exist";
        return std::string("cannot be looked up: ") + std::strerror(errno);
    }
    if (!S_ISCHR(info.st_mode)) return "is not a serial port";
    const std::string deviceClass = DeviceClass(info.st_rdev);
    if (!deviceClass.empty() && deviceClass != "tty") return "is not a serial port";
    if (::access(port.c_str(), R_OK | W_OK) != 0) {
        return std::string("cannot be opened: ") + std::strerror(errno);
    }
    return {};
}
