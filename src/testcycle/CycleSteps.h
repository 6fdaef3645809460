#pragma once

#include "testcycle/TickActions.h"

#include <cstdint>

// The steps of the test cycle before the read-back, each a list of actions for one tick (the
// step number itself is chosen by the tick). Step 10, the read-back and verdict, is in Verdict.h.
TickActions PrepareTracerActions(CycleContext& cycle);                 // step 1
TickActions ProgramStepActions(CycleContext& cycle);                   // step 2
TickActions CountdownActions(CycleContext& cycle, std::int16_t step);  // steps 3 to 9
