#pragma once

#include "testcycle/TickActions.h"

// Step 1 of the test cycle: find the tracer, restore or make its memory backup, and ask about a
// new battery when the tracer has reset.
TickActions PrepareTracerActions(CycleContext& cycle);
