#include "testcycle/Programming.h"

#include "base/Delay.h"
#include "base/LocalTime.h"
#include "testcycle/WholeSeconds.h"
#include "tracer/Station.h"
#include "tracer/WireFrames.h"

#include <limits>

namespace {

constexpr float kRetryPause = 1.0f;

// The routine without its guard.
std::int16_t ProgramSteps(Station& station) {
    const std::int64_t now = WholeSecondsOf(station.localTime.now());
    const std::int64_t delay = WholeSecondsOf(station.ProgramInfo.StartTime) - now;
    if (delay < 1) return program_status::NotProgrammed;  // the start is already due: nothing is sent
    if (delay > std::numeric_limits<std::int32_t>::max()) return program_status::NotProgrammed;

    BuildProgramFrame(station.buffers, station.codecs, station.ProgramInfo,
                      static_cast<std::int32_t>(delay));
    Transactions& link = station.transactions;
    link.SendCommand(ExpectedAnswer::Acknowledgement());
    if (link.CommFailed) {
        Delay(station.clock, kRetryPause);
        link.SendCommand(ExpectedAnswer::Acknowledgement());
        if (link.CommFailed) return program_status::NotProgrammed;
    }
    return program_status::Programmed;
}

}  // namespace

void LoadProgramInfo(Station& station) { station.ProgramInfo = station.header.Info; }

std::int16_t ProgramTracer(Station& station) {
    if (station.header.TracerType != kTracerTypeVANTO) return program_status::Programmed;
    return ProgramVT3Tracer(station);
}

std::int16_t ProgramVT3Tracer(Station& station) {
    try {
        return ProgramSteps(station);
    } catch (...) {
        // An unexpected failure ends the routine before its acknowledgement.
        return program_status::NotProgrammed;
    }
}
