#include "platform/SerialPortCheck.h"

#include "platform/win32/WideText.h"

#include <windows.h>

#include <string>

std::string SerialPortProblem(const std::string& port) {
    // A port may be named with the device prefix (\\.\COM12) or without it.
    const std::string prefix = "\\\\.\\";
    const std::string name = port.compare(0, prefix.size(), prefix) == 0
                                 ? port.substr(prefix.size())
                                 : port;
    if (name.empty()) return "does not exist";
    wchar_t target[1024];
    if (::QueryDosDeviceW(WideFromUtf8(name).c_str(), target, 1024) != 0) return {};
    // Not a device of the system: a file or folder of that name is no port either.
    if (::GetFileAttributesW(WideFromUtf8(port).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return "is not a serial port";
    }
    return "does not exist";
}
