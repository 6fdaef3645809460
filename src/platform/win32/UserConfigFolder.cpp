#include "platform/UserConfigFolder.h"

#include <cstdlib>

std::filesystem::path UserConfigFolder(const std::string& name) {
    const wchar_t* roaming = ::_wgetenv(L"APPDATA");
    if (roaming == nullptr || !std::filesystem::path(roaming).is_absolute()) return {};
    return std::filesystem::path(roaming) / std::filesystem::u8path(name);
}
