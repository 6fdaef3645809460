#pragma once

#include "tracer/Outcome.h"

#include <functional>

struct Station;

// The window's load event: code-page check, battery settings, interface, defaults.
void FormLoad(Station& station);
// Click handler of cmdClose ("Exit"): closes the open devices and ends the program;
// `afterDevicesClosed` runs in between (the last files are written there).
void ExitProgram(Station& station, const std::function<void()>& afterDevicesClosed = {});
// The window's unload event: closes the open devices.
void UnloadWindow(Station& station);
// Click handler of cmdUSBRefresh ("Refresh USB").
void RefreshUSB(Station& station);
// Click handler of the invisible cmdRAMWrite: Succeeded when the tracer acknowledged.
Outcome RAMWrite(Station& station);
