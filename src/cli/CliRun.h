#pragma once

#include "cli/CliRequest.h"
#include "tracer/StationFolders.h"

#include <cstdint>
#include <functional>

class Clock;
class ConsolePanel;
class FtdiDriver;
class LocalTime;
class SteadyClock;

// Starts the station as the window does (code page, "Battery.ini", the interface) and runs the
// requested operation exactly as its button does; with --repeat, one tracer after another.
// `afterUnit` runs after each tracer of a batch and says whether another may still come (the
// simulated technician). Returns the exit status.
int RunCliOperation(const CliRequest& request, ConsolePanel& panel, Clock& clock,
                    SteadyClock& realClock, LocalTime& localTime, FtdiDriver& driver,
                    const StationFolders& folders, std::uint16_t productIdBase,
                    const std::function<bool()>& afterUnit = {});
