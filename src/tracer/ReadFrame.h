#pragma once

#include <cstdint>

struct Station;

// Builds the 'R' read frame in TxBuf: lead 0xFF (SendCommand puts the alternative lead there
// itself), '!', 'R', 7, the 16-bit address and the 16-bit byte count, low bytes first; TxLen 8.
void BuildReadFrame(Station& station, std::int32_t address, std::int32_t byteCount);
