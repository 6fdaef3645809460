#pragma once

#include <string>

struct SimStation;

// After a faulty operation: the cradle is plugged back in if the fault pulled it, and Identify
// Tracer is clicked. It must run to its end and leave the window ready for the next operation:
// a verdict in the result box, Identify Tracer, Test Tracer and Exit enabled, no hourglass, no
// test timer. `label` names the case in failure messages.
void ExpectUsableAfterwards(SimStation& sim, const std::string& label);
