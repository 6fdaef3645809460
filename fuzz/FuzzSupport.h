#pragma once

#include "base/LocalTime.h"
#include "base/VirtualClock.h"
#include "support/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A property a fuzz target checks: when it does not hold, the run ends as a finding.
#define FUZZ_CHECK(condition)                                                            \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

// One folder for the whole fuzzing process, removed when it ends. Each run starts by emptying
// it, so that no run sees what an earlier one left there (a log that keeps growing, a file).
inline const std::filesystem::path& ScratchFolder() {
    static const TempFolder folder;
    return folder.path();
}

inline void EmptyScratchFolder() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
}

// Writes `content` as the file `name` of the scratch folder; returns its path.
inline std::filesystem::path WriteScratchFile(const std::string& name, const std::string& content) {
    const std::filesystem::path path = ScratchFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return path;
}

// A file read at start-up (a settings file) with the bytes of the input, alone in the scratch
// folder.
inline void PutStartupFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    EmptyScratchFolder();
    WriteScratchFile(name, std::string(reinterpret_cast<const char*>(data), size));
}

// The local date of the error log's entries: a fixed day, so that runs repeat.
inline LocalTime& FixedLocalTime() {
    static VirtualClock clock;
    static ClockLocalTime localTime(clock, 46188.5);
    return localTime;
}
