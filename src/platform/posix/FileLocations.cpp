#include "platform/FileLocations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#if !defined(TRACER_INSTALL_BINDIR) || !defined(TRACER_INSTALL_SYSCONFDIR) || \
    !defined(TRACER_FILES_NAME)
#error "The build must define TRACER_INSTALL_BINDIR, TRACER_INSTALL_SYSCONFDIR and TRACER_FILES_NAME"
#endif

namespace fs = std::filesystem;

namespace {

// The path with every link resolved, as far as it exists.
fs::path Resolved(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : resolved;
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// The user's home: $HOME when it holds an absolute path, else the account's.
fs::path Home(const FileLocationFacts& facts) {
    if (auto value = facts.environment("HOME"); value && fs::path(*value).is_absolute()) {
        return fs::path(*value);
    }
    return facts.accountHome;
}

// The user's base folder: the variable when it holds an absolute path (a relative one is
// ignored), else `fallback` under the home folder; empty when there is no home either.
fs::path UserBase(const FileLocationFacts& facts, const char* variable, const char* fallback) {
    if (auto value = facts.environment(variable); value && fs::path(*value).is_absolute()) {
        return fs::path(*value);
    }
    const fs::path home = Home(facts);
    return home.empty() ? fs::path() : home / fallback;
}

}  // namespace

fs::path FileLocations::settingsFolder(const std::string& name) const {
    if (!userSettings.empty() && Exists(userSettings / name)) return userSettings;
    if (!systemSettings.empty() && Exists(systemSettings / name)) return systemSettings;
    return userSettings.empty() ? systemSettings : userSettings;
}

FileLocations WorkOutFileLocations(const FileLocationFacts& facts) {
    FileLocations locations;
    locations.programFolder = facts.programFolder;
    const fs::path config = UserBase(facts, "XDG_CONFIG_HOME", ".config");
    if (!config.empty()) locations.userConfig = config / facts.name;
    locations.installed = !facts.installFolder.empty() &&
                          Resolved(facts.programFolder) == Resolved(facts.installFolder);
    if (!locations.installed) {
        locations.userSettings = facts.programFolder;
        locations.data = facts.programFolder;
        locations.dialog = facts.programFolder;
        return locations;
    }
    const fs::path data = UserBase(facts, "XDG_DATA_HOME", ".local/share");
    locations.userSettings = locations.userConfig;
    if (!data.empty()) locations.data = data / facts.name;
    locations.systemSettings = facts.systemConfig / facts.name;
    const fs::path home = Home(facts);
    locations.dialog = home.empty() ? facts.programFolder : home;
    return locations;
}

FileLocations ProgramFileLocations(const fs::path& programFolder) {
    FileLocationFacts facts;
    facts.programFolder = programFolder;
    facts.installFolder = TRACER_INSTALL_BINDIR;
    facts.systemConfig = TRACER_INSTALL_SYSCONFDIR;
    facts.name = TRACER_FILES_NAME;
    facts.environment = [](const char* variable) -> std::optional<std::string> {
        const char* value = std::getenv(variable);
        if (!value || !*value) return std::nullopt;
        return std::string(value);
    };
    // The account's home, for a program started without HOME (from a service, for example).
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && fs::path(found->pw_dir).is_absolute()) {
        facts.accountHome = found->pw_dir;
    }
    return WorkOutFileLocations(facts);
}
