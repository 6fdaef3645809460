#pragma once

#include <cstdint>

struct Station;

// Programming a logging run into the tracer from Station::ProgramInfo: start time (as a delay
// from now and as a date), sample interval and label, in one 30-byte write frame that also
// clears the tracer's logged-byte count and status byte.

// Copies the header's TracerInfo part into ProgramInfo, texts included.
void LoadProgramInfo(Station& station);

// For a VANTO tracer the status of ProgramVT3Tracer; any other type sends nothing and gives 0.
std::int16_t ProgramTracer(Station& station);

// 0 when the tracer acknowledged the frame; 1 when the start time is not in the future (nothing
// is sent), no valid acknowledgement came after two attempts, or the routine failed unexpectedly.
std::int16_t ProgramVT3Tracer(Station& station);
