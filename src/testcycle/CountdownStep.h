#pragma once

#include "testcycle/TickActions.h"

#include <cstdint>

// Steps 3 to 9 of the test cycle: count down while the tracer logs. `step` is the step number.
TickActions CountdownActions(CycleContext& cycle, std::int16_t step);
