#pragma once

#include <cstdint>
#include <string>

class Panel;
struct Station;

// Statuses of BatteryVT3Reset.
namespace battery_reset_status {
enum : std::int16_t {
    Done = 0,      // both writes acknowledged
    NoAnswer = 1,  // a write was not acknowledged after its retry
};
}  // namespace battery_reset_status

// Writes the current date as the battery date and clears the activity counter.
std::int16_t BatteryVT3Reset(Station& station);

// Asks the operator whether the tracer that reports a reset got a new battery ("Battery Change
// Inquiry", Yes/No, no icon). True when the answer is Yes.
bool AskNewBattery(Panel& panel, const std::string& serialNumber);
