#include "platform/FileLocations.h"

#include "platform/win32/WideText.h"

#include <cstdlib>
#include <cwchar>
#include <system_error>

#if !defined(TRACER_FILES_NAME)
#error "The build must define TRACER_FILES_NAME"
#endif

// A copy that the setup program installed keeps its settings in the user's roaming application
// data (else the machine's, where IT may place a site-wide copy) and its logs and records in the
// user's local application data; any other copy keeps every file in its own folder. What the
// window remembers between runs is kept in the roaming application data for either.

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// The folder an environment variable names, when it holds an absolute path; else empty.
fs::path NamedFolder(const FileLocationFacts& facts, const char* variable) {
    const std::optional<std::string> value = facts.environment(variable);
    if (!value) return {};
    fs::path folder = fs::u8path(*value);
    return folder.is_absolute() ? folder : fs::path();
}

// The folder `name` below `base`, or nothing when there is no base.
fs::path Below(const fs::path& base, const std::string& name) {
    return base.empty() ? base : base / fs::u8path(name);
}

// The same folder, whatever the case of its letters and the separators used.
bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::equivalent(a, b, error)) return true;
    return _wcsicmp(a.lexically_normal().c_str(), b.lexically_normal().c_str()) == 0;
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
    locations.userConfig = Below(NamedFolder(facts, "APPDATA"), facts.name);
    locations.installed = !facts.installFolder.empty() &&
                          SameFolder(facts.programFolder, facts.installFolder);
    if (!locations.installed) {
        locations.userSettings = facts.programFolder;
        locations.data = facts.programFolder;
        locations.dialog = facts.programFolder;
        return locations;
    }
    locations.userSettings = locations.userConfig;
    locations.systemSettings = Below(NamedFolder(facts, "PROGRAMDATA"), facts.name);
    locations.data = Below(NamedFolder(facts, "LOCALAPPDATA"), facts.name);
    const fs::path home = NamedFolder(facts, "USERPROFILE");
    locations.dialog = home.empty() ? facts.programFolder : home;
    return locations;
}

FileLocations ProgramFileLocations(const fs::path& programFolder) {
    FileLocationFacts facts;
    facts.programFolder = programFolder;
    // The setup program marks the folder it installs to; a copy elsewhere has no mark.
    if (Exists(programFolder / kInstalledMarkFileName)) facts.installFolder = programFolder;
    facts.name = TRACER_FILES_NAME;
    facts.environment = [](const char* variable) -> std::optional<std::string> {
        const wchar_t* value = ::_wgetenv(WideFromUtf8(variable).c_str());
        if (value == nullptr || *value == L'\0') return std::nullopt;
        return Utf8FromWide(value);
    };
    return WorkOutFileLocations(facts);
}
