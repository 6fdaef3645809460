#pragma once

#include <string>

struct Station;

// The window around a firmware load: how a load starts it, and how every load that does not
// complete leaves it.

// The start of a load: the window repainted, status and result boxes empty, the result on white,
// no blocks counted, FirmwareLoaded False, the hourglass pointer.
void BeginFirmwareLoad(Station& station);

// The error exit of a firmware load: a stop box "Load New Firmware code procedure aborted." with
// the description of what went wrong on its second line (empty when the upload gave up), the
// buttons unlocked, the default pointer, and FirmwareLoaded False.
void AbortFirmwareLoad(Station& station, const std::string& description);

// The end of every load that did not complete: buttons unlocked and the default pointer.
void EndFirmwareLoad(Station& station);
