#pragma once

#include "base/RegularFile.h"
#include "link/Pacing.h"

#include <cstdint>
#include <filesystem>
#include <string>

class ErrorLog;

// The name of the interface settings file.
inline constexpr const char* kInterfaceSettingsFileName = "Interface.ini";

// The installation's interface settings, "Interface.ini" in the folder the settings are read
// from (the program's own folder, or the user's or the system's for an installed program).
struct InterfaceSettings {
    enum class Driver { Auto, D2xx, Serial };
    Driver driver = Driver::Auto;
    std::uint16_t productIdBase = 0x6001;  // first of the cradles' eight USB product IDs
    std::string port;                      // one serial device listed as the only interface
    std::string description;               // its description (default: the port's name)
    Pacing pacing = Pacing::Standard;      // how reads end (fast: as soon as the answer is whole)
    // Where the wire trace is written (every driver call, for a site whose cradle misbehaves);
    // empty: none. A relative name in the file is taken beside it.
    std::string trace;
    // [Records] Database=: the records database's connection URI; empty: none.
    std::string recordsDatabase;
    // How reading the file went: NotFound means the defaults; any other error also means the
    // defaults, with an error-log entry.
    FileReadError fileError = FileReadError::None;
};

// Reads "Interface.ini" from `folder`. A missing file gives the defaults without a log entry; one that is not a
// regular file or is larger than a settings file can be gives the defaults with one entry. A
// malformed line or value (a value with a control character included) is skipped with one
// error-log entry quoting it; the other keys still apply. Only the first few dozen bad lines get
// an entry of their own, the rest one entry with their number.
InterfaceSettings ReadInterfaceSettings(const std::filesystem::path& folder, ErrorLog& log);
