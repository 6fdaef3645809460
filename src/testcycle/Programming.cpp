#include "testcycle/Programming.h"

#include "base/Delay.h"
#include "base/LocalTime.h"
#include "testcycle/WholeSeconds.h"
#include "tracer/Station.h"

#include <limits>

namespace {

constexpr std::int32_t kFrameLength = 30;
constexpr std::uint8_t kLead = 0xFF;
constexpr std::uint8_t kFrameStart = 0x21;  // '!'
constexpr std::uint8_t kWrite = 0x57;       // 'W'

// Byte positions of the program frame; bytes 6 to 29 mirror header offsets 4 to 27.
constexpr std::int32_t kStartDelayAt = 8;      // 3 bytes
constexpr std::int32_t kIntervalAt = 11;       // 2 bytes
constexpr std::int32_t kStatusByteAt = 13;
constexpr std::int32_t kStartTimeAt = 14;      // 8-byte date
constexpr std::int32_t kLabelAt = 22;          // 8 characters
constexpr std::int32_t kLabelLength = 8;

constexpr float kRetryPause = 1.0f;

void BuildProgramFrame(Station& station, std::int32_t startDelay) {
    FrameBuffers& buf = station.buffers;
    const TracerInfo& program = station.ProgramInfo;
    buf.resetTx(kFrameLength);
    buf.TxBuf[0] = kLead;
    buf.TxBuf[1] = kFrameStart;
    buf.TxBuf[2] = kWrite;
    buf.TxBuf[3] = static_cast<std::uint8_t>(kFrameLength - 1);
    // Bytes 4 and 5 (address) and 6 and 7 (count of logged bytes) stay 0: the log is cleared.
    station.codecs.LtoBA(kStartDelayAt, startDelay, 3);
    station.codecs.LtoBA(kIntervalAt, program.SampleInterval, 2);
    buf.TxBuf[kStatusByteAt] = 0;  // also clears the bit that reports a reset
    station.codecs.DatetoBA(kStartTimeAt, program.StartTime);
    station.codecs.TextToBA(kLabelAt, kLabelLength, program.TracerLabel, false);
    buf.TxLen = kFrameLength;
}

// The routine without its guard.
std::int16_t ProgramSteps(Station& station) {
    const std::int64_t now = WholeSecondsOf(station.localTime.now());
    const std::int64_t delay = WholeSecondsOf(station.ProgramInfo.StartTime) - now;
    if (delay < 1) return program_status::NotProgrammed;  // the start is already due: nothing is sent
    if (delay > std::numeric_limits<std::int32_t>::max()) return program_status::NotProgrammed;

    BuildProgramFrame(station, static_cast<std::int32_t>(delay));
    Transactions& link = station.transactions;
    station.buffers.RxLen = 2;
    link.SendCommand(false);
    if (link.CommFailed) {
        Delay(station.clock, kRetryPause);
        link.SendCommand(false);
        if (link.CommFailed) return program_status::NotProgrammed;
    }
    return program_status::Programmed;
}

}  // namespace

void LoadProgramInfo(Station& station) { station.ProgramInfo = station.header.Info; }

std::int16_t ProgramTracer(Station& station) {
    if (station.header.TracerType != TracerTypeVANTO) return program_status::Programmed;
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
