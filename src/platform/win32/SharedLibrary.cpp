#include "platform/SharedLibrary.h"

#include "platform/win32/WideText.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

SharedLibrary::~SharedLibrary() {
    unload();
}

bool SharedLibrary::load(const std::string& nameOrPath, std::string& error) {
    unload();
    // A bare name is looked for in the program's folder and the system's folders, never in the
    // current folder or along PATH; a library named by its path finds its own DLLs beside it.
    HMODULE module = nullptr;
    if (nameOrPath.find_first_of("\\/:") == std::string::npos) {
        module = ::LoadLibraryExW(WideFromUtf8(nameOrPath).c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    } else {
        std::error_code ec;
        const std::filesystem::path path =
            std::filesystem::absolute(std::filesystem::u8path(nameOrPath), ec);
        if (!ec) {
            module = ::LoadLibraryExW(path.wstring().c_str(), nullptr,
                                      LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR |
                                          LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        }
    }
    if (module == nullptr) {
        error = "system error " + std::to_string(static_cast<unsigned long>(::GetLastError()));
        return false;
    }
    handle_ = reinterpret_cast<void*>(module);
    return true;
}

void SharedLibrary::unload() {
    if (handle_ != nullptr) {
        ::FreeLibrary(reinterpret_cast<HMODULE>(handle_));
        handle_ = nullptr;
    }
}

void* SharedLibrary::symbol(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
}
