#pragma once

#include <cstdint>

struct Station;

// Statuses of ProgramTracer and ProgramVT3Tracer.
namespace program_status {
enum : std::int16_t {
    Programmed = 0,     // the tracer acknowledged the frame
    NotProgrammed = 1,  // nothing was sent, or no valid acknowledgement came
};
}  // namespace program_status

// Programming a logging run into the tracer from Station::ProgramInfo: start time (as a delay
// from now and as a date), sample interval and label, in one 30-byte write frame that also
// clears the tracer's logged-byte count and status byte.

// Copies the header's TracerInfo part into ProgramInfo, texts included.
void LoadProgramInfo(Station& station);

// For a VANTO tracer the status of ProgramVT3Tracer; any other type sends nothing and gives 0.
std::int16_t ProgramTracer(Station& station);

// A program_status: NotProgrammed when the start time is not in the future (nothing is sent), no
// valid acknowledgement came after two attempts, or the routine failed unexpectedly.
std::int16_t ProgramVT3Tracer(Station& station);
