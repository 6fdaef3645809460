#include "link/backends/SharedLibrary.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

SharedLibrary::~SharedLibrary() {
    unload();
}

#ifdef _WIN32

bool SharedLibrary::load(const std::string& nameOrPath, std::string& error) {
    unload();
    HMODULE module = ::LoadLibraryA(nameOrPath.c_str());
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

#else

bool SharedLibrary::load(const std::string& nameOrPath, std::string& error) {
    unload();
    ::dlerror();  // forget any earlier error text
    handle_ = ::dlopen(nameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* text = ::dlerror();
        error = text != nullptr ? text : "unknown error";
        return false;
    }
    return true;
}

void SharedLibrary::unload() {
    if (handle_ != nullptr) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

void* SharedLibrary::symbol(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return ::dlsym(handle_, name);
}

#endif
