#pragma once

#include "link/FtdiDriver.h"
#include "link/backends/InterfaceSettings.h"

#include <memory>

class ErrorLog;

// The real driver the settings ask for: the vendor library (d2xx) or the system's serial ports
// (serial); Auto is d2xx on Windows and serial elsewhere. Never fails: a driver that cannot work
// (missing library) fails its listings and has logged why.
std::unique_ptr<FtdiDriver> CreateDriver(const InterfaceSettings& settings, ErrorLog& log);
