#pragma once

#include "link/FtdiDriver.h"
#include "link/backends/InterfaceSettings.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class ErrorLog;

// The real driver the settings ask for: the vendor library (d2xx) or the system's serial ports
// (serial); Auto is d2xx on Windows and serial elsewhere. Never fails: a driver that cannot work
// (missing library) fails its listings and has logged why.
std::unique_ptr<FtdiDriver> CreateDriver(const InterfaceSettings& settings, ErrorLog& log);

// What a program sets over the settings of "Interface.ini" (the command line's options).
struct InterfaceOverrides {
    std::optional<std::string> port;         // this serial device as the only interface
    std::optional<std::string> description;  // what the listing reports for that port
    // A file that is there but cannot be read is an error. Otherwise it means the defaults,
    // after its error-log entry (a missing file always means the defaults).
    bool refuseUnreadableFile = false;
    // Trace= of the file is the caller's to apply (the command line names its operation in the
    // trace). Otherwise the driver comes behind a trace writer whose first line names the window.
    bool traceLeftToCaller = false;
};

// Why no driver was built.
enum class InterfaceError {
    None,
    UnreadableFile,          // the file is there but cannot be read (settings.fileError)
    PortNeedsSerialDriver,   // a port is given, but the file sets Driver=d2xx
    DescriptionWithoutPort,  // a description is given, but no serial port to describe
};

// The installation's interface: its settings and the driver built from them.
struct InterfaceDriver {
    InterfaceSettings settings;          // as read, with the overrides applied
    std::unique_ptr<FtdiDriver> driver;  // null when `error` says why none was built
    InterfaceError error = InterfaceError::None;
};

// Reads "Interface.ini" from `settingsFolder` (entries about it go to `log`), applies the
// overrides and builds the driver, behind a trace writer when the file asks for a trace (a trace
// that cannot be written is noted in `log` and left out). The driver writes to `log` for as long
// as it lives.
InterfaceDriver ReadInterfaceDriver(const std::filesystem::path& settingsFolder, ErrorLog& log,
                                    const InterfaceOverrides& overrides = {});
