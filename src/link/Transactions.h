#pragma once

#include "link/FrameBuffers.h"

#include <cstdint>

class Clock;
class D2XX;

// 16-bit checksum: the sum of bytes [begin, end) of `bytes`, modulo 65536. An empty or
// out-of-range part counts as nothing.
std::uint16_t Checksum(const std::vector<std::uint8_t>& bytes, std::int64_t begin, std::int64_t end);

// The command transactions: one frame from TxBuf, one answer into RxBuf, checked for length and
// checksum. Statuses: 0 success, 1 no answer (or control lines failed), 2 driver failure or
// internal error, 3 wrong length or checksum mismatch.
class Transactions {
public:
    Transactions(D2XX& link, Clock& clock, FrameBuffers& buffers);

    bool CommFailed = false;
    bool VT5Mode = false;

    std::int16_t SendCommand(bool dataAnswer);
    std::int16_t SendCommandLine(bool dataAnswer, bool lineState);

    D2XX& link() { return link_; }
    FrameBuffers& buffers() { return buf_; }
    Clock& clock() { return clock_; }

private:
    D2XX& link_;
    Clock& clock_;
    FrameBuffers& buf_;
};
