#pragma once

#include <string>

struct Station;

// The error exit of a firmware load: a stop box "Load New Firmware code procedure aborted." with
// the description of what went wrong on its second line (empty when the upload gave up), the
// buttons unlocked, the default pointer, and FirmwareLoaded False.
void AbortFirmwareLoad(Station& station, const std::string& description);

// The end of every load that did not complete: buttons unlocked and the default pointer.
void EndFirmwareLoad(Station& station);
