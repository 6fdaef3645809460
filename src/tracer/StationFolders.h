#pragma once

#include <filesystem>
#include <utility>

// The folders a station's files live in. A portable copy of the program keeps them all in its
// own folder; an installed one reads its settings and writes its logs in the user's folders.
struct StationFolders {
    StationFolders() = default;
    // Every file in the one folder (a portable copy, a test).
    StationFolders(const std::filesystem::path& folder)  // implicit: a folder is a portable copy
        : program(folder), batterySettings(folder), log(folder) {}
    StationFolders(std::filesystem::path program, std::filesystem::path batterySettings,
                   std::filesystem::path log)
        : program(std::move(program)),
          batterySettings(std::move(batterySettings)),
          log(std::move(log)) {}

    std::filesystem::path program;          // where the file dialog opens the first time
    std::filesystem::path batterySettings;  // where "Battery.ini" is read from
    std::filesystem::path log;              // where "ErrLog.txt" is written
};
