#include "platform/HostName.h"

#include <windows.h>

#include <vector>

std::string HostName() {
    DWORD length = 0;
    ::GetComputerNameExW(ComputerNameDnsHostname, nullptr, &length);
    if (length == 0) return std::string();
    std::vector<wchar_t> wide(length + 1, L'\0');
    if (!::GetComputerNameExW(ComputerNameDnsHostname, wide.data(), &length)) return std::string();
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length),
                                            nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string name(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), name.data(), bytes,
                          nullptr, nullptr);
    return name;
}
