#include "platform/UserConfigFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::filesystem::path UserConfigFolder(const std::string& name) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && std::filesystem::path(config).is_absolute()) {
        return std::filesystem::path(config) / name;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* account = ::getpwuid(::getuid());
        home = account != nullptr ? account->pw_dir : nullptr;
    }
    if (home == nullptr || !std::filesystem::path(home).is_absolute()) return {};
    return std::filesystem::path(home) / ".config" / name;
}
