#pragma once

#include "sim/SimCradle.h"
#include "support/Wire.h"

#include <cstdint>
#include <functional>
#include <vector>

// The simulated cradle with a look at every write before it goes out, so that a test can arm a
// fault knob for the answer to one particular frame (the knobs otherwise apply to the next
// answers, whichever frames they belong to).
class WatchedCradle : public SimCradle {
public:
    using SimCradle::SimCradle;
    using Match = std::function<bool(const std::vector<std::uint8_t>& bytes)>;

    std::function<void(const std::vector<std::uint8_t>& bytes)> beforeWrite;

    FT_STATUS FT_Write(FT_HANDLE handle, const std::uint8_t* buffer, std::uint32_t length,
                       std::uint32_t& bytesWritten) override {
        if (beforeWrite && buffer != nullptr) {
            beforeWrite(std::vector<std::uint8_t>(buffer, buffer + length));
        }
        return SimCradle::FT_Write(handle, buffer, length, bytesWritten);
    }

    // The tracer gives no answer to the next `times` frames for which `match` holds.
    void silenceFrames(Match match, int times) {
        beforeWrite = [this, match = std::move(match),
                       left = times](const std::vector<std::uint8_t>& bytes) mutable {
            if (left > 0 && match(bytes)) {
                --left;
                dropAnswers(1);
            }
        };
    }

    // The tracer gives no answer to the next `times` write frames to `address`.
    void silenceWritesTo(std::uint16_t address, int times) {
        silenceFrames([address](const std::vector<std::uint8_t>& b) { return frames::IsWriteTo(b, address); },
                      times);
    }

    // The frames written so far for which `match` holds, with the time they were written.
    std::vector<WireWrite> writesWhere(const Match& match) const {
        std::vector<WireWrite> found;
        for (const auto& w : writes()) {
            if (match(w.bytes)) found.push_back(w);
        }
        return found;
    }

    // Driver calls of every kind made since the last clearRecord().
    int totalCalls() const {
        int n = 0;
        for (DriverCall call : kDriverCalls) n += callCount(call);
        return n;
    }
};
