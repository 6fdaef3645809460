#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Finds where the cradle's echo of a frame ends in the bytes read after the frame: at the end of
// the frame's own bytes followed by "HV". Whatever comes before them (the echo of the lone lead
// byte, a stale byte) is part of the echo too. The frame's bytes are matched whole, so an "HV"
// inside the frame (a firmware block may hold 0x48 0x56 anywhere) does not end the echo, and the
// echo may arrive in as many reads as the computer's USB chip cuts it into.
class EchoEnd {
public:
    // `frame` is what was written; an empty frame leaves "HV" alone to end the echo.
    explicit EchoEnd(const std::vector<std::uint8_t>& frame);

    // Looks at the next byte; true when it ends the echo.
    bool push(std::uint8_t byte);

private:
    std::vector<std::uint8_t> pattern_;  // the frame, then "HV"
    // For each length matched, the longest proper prefix of the pattern that is also a suffix
    // of what was matched: where the match goes on after a byte that does not fit.
    std::vector<std::size_t> fallback_;
    std::size_t matched_ = 0;
};
