#pragma once

#include <cstdint>

struct Station;

// Switch the tracer into its firmware load mode before a load, and out of it after the reboot.
// Both set the alternative lead first and send the load-mode frame through SendCommand(False);
// the transport status is returned and not judged further.
std::int16_t PrepareFirmwareLoad(Station& station);
std::int16_t FinishFirmwareLoad(Station& station);
