#include "platform/SharedLibrary.h"

#include <dlfcn.h>

SharedLibrary::~SharedLibrary() {
    unload();
}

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
