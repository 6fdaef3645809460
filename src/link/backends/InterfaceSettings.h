#pragma once

#include "link/Pacing.h"

#include <cstdint>
#include <filesystem>
#include <string>

class ErrorLog;

// The installation's interface settings, "Interface.ini" in the program's folder.
struct InterfaceSettings {
    enum class Driver { Auto, D2xx, Serial };
    Driver driver = Driver::Auto;
    std::uint16_t productIdBase = 0x6001;  // first of the cradles' eight USB product IDs
    std::string port;                      // one serial device listed as the only interface
    std::string description;               // its description (default: the port's name)
    Pacing pacing = Pacing::Standard;      // how reads end (fast: as soon as the answer is whole)
};

// Reads "Interface.ini"; a missing file gives the defaults without a log entry. A malformed
// line or value is skipped with one error-log entry naming it; the other keys still apply.
InterfaceSettings ReadInterfaceSettings(const std::filesystem::path& programFolder, ErrorLog& log);
