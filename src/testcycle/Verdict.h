#pragma once

#include "testcycle/TickActions.h"

#include <cstdint>
#include <string>

// Step 10 of the test cycle: read the header and the log back, then show FAIL with its reason
// or PASS with the first readings, the battery and the firmware revision. Either way the cycle
// ends.
TickActions VerdictActions(CycleContext& cycle);

// The reason shown for a failed read-back, or empty when the result code has none.
std::string FailReason(std::int16_t readResult, std::int32_t readingCount);
