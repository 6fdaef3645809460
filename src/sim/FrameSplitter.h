#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// How the cradle finds frames in the bytes passing through it: a lead byte (0xFF or 0x55), then
// 0x21, the command letter and the length byte L; the frame is L + 1 bytes from the lead (at
// least the four bytes up to L). Bytes outside a frame are passed on without notice (a lone 0xFF
// before a 0x55-led frame, the one byte the load-mode frame sends beyond its count). A pause of
// more than GapSeconds inside a frame abandons it.
class FrameSplitter {
public:
    static constexpr double kGapSeconds = 0.2;

    // One byte that passed at `time`; the whole frame when this byte completed one.
    std::optional<std::vector<std::uint8_t>> push(std::uint8_t byte, double time);
    void reset() { frame_.clear(); }

private:
    std::vector<std::uint8_t> frame_;
    std::size_t expected_ = 0;
    double lastTime_ = 0.0;
};
