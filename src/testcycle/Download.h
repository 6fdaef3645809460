#pragma once

#include <cstdint>

struct Station;

// Statuses of ReadTracerData and ReadVT3Data.
namespace download_status {
enum : std::int16_t {
    Downloaded = 0,      // all readings received and decoded
    AnswerFailed = 1,    // the last answer failed its check although it held enough bytes, or
                         // the decoding failed
    TooFewReadings = 2,  // the header reports no readings, or fewer arrived than it reports
};
}  // namespace download_status

// Download of the readings a tracer has logged: one read of the whole log at 0x0300, unpacked
// into the raw arrays of the header (one channel, or two interleaved channel 0 first) and
// decoded.

// For a VANTO tracer the status of ReadVT3Data; any other type reads nothing and gives 0.
std::int16_t ReadTracerData(Station& station);

// A download_status: Downloaded, AnswerFailed when the last answer failed its check although it
// held enough bytes or the decoding failed, TooFewReadings when the header reports no readings or
// fewer readings arrived than it reports. An unexpected failure in one step is skipped: a request
// that breaks off counts as failed, a decoding that breaks off gives AnswerFailed.
std::int16_t ReadVT3Data(Station& station);
