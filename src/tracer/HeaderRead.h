#pragma once

#include <cstdint>

struct Station;

// Statuses of ReadTracerHeader, ReadHeaderBlock and Format_VT3_HeaderB.
namespace header_status {
enum : std::int16_t {
    Ok = 0,            // read and decoded
    Unexpected = 2,    // an unexpected failure
    NoAnswer = 3,      // no valid answer
    DecodeFailed = 5,  // a decoding step failed
    Short = 7,         // a short answer without a transport failure
    Sibling = 42,      // a "VT4" tracer answered
};
}  // namespace header_status

// Reading the tracer's 290-byte header and decoding it into Station::header (HeaderDecode.h);
// a header_status.
std::int16_t ReadTracerHeader(Station& station);
std::int16_t ReadHeaderBlock(Station& station);
