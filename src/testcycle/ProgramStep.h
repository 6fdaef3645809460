#pragma once

#include "testcycle/TickActions.h"

// Step 2 of the test cycle: program the tracer for a short logging run that starts two seconds
// from now.
TickActions ProgramStepActions(CycleContext& cycle);
