#include "platform/ProgramFolder.h"

#include <windows.h>

#include <string>
#include <system_error>

std::filesystem::path ProgramFolder(const char* argv0) {
    // Long paths need more than MAX_PATH: grow the buffer until the name fits.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) break;
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
    std::error_code ec;
    if (argv0 == nullptr) return std::filesystem::current_path(ec);
    return std::filesystem::absolute(argv0, ec).parent_path();
}
