#pragma once

#include <cstdint>

struct Station;

// Reading and decoding the tracer's 290-byte header into Station::header.
// Statuses: 0 read and decoded; 2 unexpected failure; 3 no valid answer; 5 a decoding step
// failed; 7 short answer without a transport failure; 42 a "VT4" tracer answered.
std::int16_t ReadTracerHeader(Station& station);
std::int16_t ReadHeaderBlock(Station& station);
std::int16_t Format_VT3_HeaderB(Station& station);
bool CheckHeaderSanity(Station& station);
float EstimateBattery(Station& station);
