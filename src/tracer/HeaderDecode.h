#pragma once

#include "tracer/HeaderRead.h"

#include <cstdint>

struct Station;

// Decodes the header answer in RxBuf into Station::header, step by step (a step that fails is
// logged and the decoding goes on); header_status::Ok or DecodeFailed.
std::int16_t Format_VT3_HeaderB(Station& station);

// True when the decoded header cannot be trusted: a serial number with a character outside '0'
// to 127, or a start time that is no valid date.
bool CheckHeaderSanity(Station& station);
