#pragma once

#include "support/WatchedCradle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The wire faults of the matrix.
enum class WireFault {
    CablePull,  // the cable comes out right after the frame has reached the cradle
    Silence,    // the tracer acts on the frame but its answer never arrives
    Garble,     // the answer arrives with its last byte changed
};

const char* WireFaultName(WireFault fault);

// Puts one fault on one transaction: the frame numbered `index` among the frames written to
// `cradle` from now on (0 = the next one; a lone lead byte is not a frame). Silence and garble
// cover that frame's answer only. Takes over the cradle's beforeWrite hook.
class FrameFault {
public:
    FrameFault(WatchedCradle& cradle, WireFault fault, int index);

    // Frames written since the fault was set up.
    int framesSeen() const { return state_->seen; }
    // Whether the fault's frame has been written.
    bool struck() const { return state_->seen > state_->index; }
    // The frames written, in order (every frame, not only the faulty one).
    const std::vector<std::vector<std::uint8_t>>& frames() const { return state_->frames; }

    // A frame: anything longer than the lone lead byte.
    static bool IsFrame(const std::vector<std::uint8_t>& bytes) { return bytes.size() >= 4; }

private:
    struct State {
        WireFault fault;
        int index;
        int seen = 0;
        std::vector<std::vector<std::uint8_t>> frames;
    };
    std::shared_ptr<State> state_;
};

// A short name of a frame for test output: its command letter and, for reads and writes, the
// address ("R@0000", "W@8040", "b", "Q").
std::string FrameName(const std::vector<std::uint8_t>& frame);
