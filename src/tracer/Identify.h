#pragma once

struct Station;

// Click handler of cmdStop ("Identify Tracer").
void IdentifyTracer(Station& station);
// Click handler of cmdRestoreComm ("Restore Comm").
void RestoreComm(Station& station);
