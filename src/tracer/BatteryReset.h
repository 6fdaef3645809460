#pragma once

#include <cstdint>

struct Station;

// Writes the current date as the battery date and clears the activity counter.
// 0 both writes acknowledged; 1 a write was not acknowledged after its retry.
std::int16_t BatteryVT3Reset(Station& station);
