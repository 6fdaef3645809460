#include "platform/FileLocations.h"

#include <cstdlib>

// On Windows every copy keeps its files in its own folder, as it always has; only what the
// window remembers between runs is kept in the user's roaming application data.

std::filesystem::path FileLocations::settingsFolder(const std::string&) const {
    return userSettings;
}

FileLocations WorkOutFileLocations(const FileLocationFacts& facts) {
    FileLocations locations;
    locations.programFolder = facts.programFolder;
    locations.userSettings = facts.programFolder;
    locations.data = facts.programFolder;
    locations.dialog = facts.programFolder;
    return locations;
}

FileLocations ProgramFileLocations(const std::filesystem::path& programFolder) {
    FileLocationFacts facts;
    facts.programFolder = programFolder;
    FileLocations locations = WorkOutFileLocations(facts);
    const wchar_t* roaming = ::_wgetenv(L"APPDATA");
    if (roaming != nullptr && std::filesystem::path(roaming).is_absolute()) {
        locations.userConfig = std::filesystem::path(roaming) / std::filesystem::u8path(TRACER_FILES_NAME);
    }
    return locations;
}
