#include "platform/HostName.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <vector>

std::string HostName() {
    DWORD length = 0;
    ::GetComputerNameExW(ComputerNameDnsHostname, nullptr, &length);
    if (length == 0) return std::string();
    std::vector<wchar_t> wide(length + 1, L'\0');
    if (!::GetComputerNameExW(ComputerNameDnsHostname, wide.data(), &length)) return std::string();
    return Utf8FromWide(wide.data(), length);
}
