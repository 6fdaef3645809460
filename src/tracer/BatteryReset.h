#pragma once

#include <cstdint>
#include <string>

class Panel;
struct Station;

// Writes the current date as the battery date and clears the activity counter.
// 0 both writes acknowledged; 1 a write was not acknowledged after its retry.
std::int16_t BatteryVT3Reset(Station& station);

// Asks the operator whether the tracer that reports a reset got a new battery ("Battery Change
// Inquiry", Yes/No, no icon). True when the answer is Yes.
bool AskNewBattery(Panel& panel, const std::string& serialNumber);
