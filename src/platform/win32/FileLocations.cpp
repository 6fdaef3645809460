#include "platform/FileLocations.h"

// On Windows every copy keeps its files in its own folder, as it always has.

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
    return WorkOutFileLocations(facts);
}
