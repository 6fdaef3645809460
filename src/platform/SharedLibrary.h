#pragma once

#include <string>

// A shared library loaded at run time by name or path (dlopen, or LoadLibrary on Windows).
// Unloaded when the object goes away.
class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library; any library loaded before is unloaded first. On failure returns False
    // and `error` tells why (the system's own text).
    bool load(const std::string& nameOrPath, std::string& error);
    void unload();
    bool loaded() const { return handle_ != nullptr; }

    // The address of the exported symbol, or nullptr when the library does not export it.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};
