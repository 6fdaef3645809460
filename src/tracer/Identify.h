#pragma once

#include "tracer/Outcome.h"

struct Station;

// Click handler of cmdStop ("Identify Tracer"): Succeeded, Failed (no answer), or Aborted by an
// unexpected error.
Outcome IdentifyTracer(Station& station);
// Click handler of cmdRestoreComm ("Restore Comm"): as Identify Tracer.
Outcome RestoreComm(Station& station);
