#include "platform/FileLocations.h"

// On Windows every copy keeps its files in its own folder, as it always has.

std::filesystem::path FileLocations::settingsFile(const std::string& name) const {
    return userSettings / name;
}

FileLocations WorkOutFileLocations(const FileLocationFacts& facts) {
    FileLocations locations;
    locations.programFolder = facts.programFolder;
    locations.userSettings = facts.programFolder;
    locations.data = facts.programFolder;
    return locations;
}

FileLocations ProgramFileLocations(const std::filesystem::path& programFolder) {
    FileLocationFacts facts;
    facts.programFolder = programFolder;
    return WorkOutFileLocations(facts);
}
