#include "faults/FrameFault.h"

#include <cstdio>

const char* WireFaultName(WireFault fault) {
    switch (fault) {
        case WireFault::CablePull:
            return "CablePull";
        case WireFault::Silence:
            return "Silence";
        case WireFault::Garble:
            return "Garble";
    }
    return "?";
}

FrameFault::FrameFault(WatchedCradle& cradle, WireFault fault, int index)
    : state_(std::make_shared<State>(State{fault, index, 0, {}})) {
    cradle.beforeWrite = [&cradle, state = state_](const std::vector<std::uint8_t>& bytes) {
        if (!IsFrame(bytes)) return;
        const int number = state->seen++;
        state->frames.push_back(bytes);
        if (number == state->index) {
            switch (state->fault) {
                case WireFault::CablePull:
                    cradle.unplugAfterFrames(1);
                    break;
                case WireFault::Silence:
                    cradle.dropAnswers(1);
                    break;
                case WireFault::Garble:
                    cradle.garbleAnswers(1);
                    break;
            }
        } else if (number == state->index + 1) {
            // A knob the faulty frame did not use up (it got no answer) must not move on to
            // the answer of another frame.
            cradle.dropAnswers(0);
            cradle.garbleAnswers(0);
        }
    };
}

std::string FrameName(const std::vector<std::uint8_t>& frame) {
    if (frame.size() < 3) return "?";
    std::string name(1, static_cast<char>(frame[2]));
    if ((frame[2] == 'R' || frame[2] == 'W') && frame.size() >= 6) {
        char address[8];
        std::snprintf(address, sizeof address, "@%02X%02X", frame[5], frame[4]);
        name += address;
    }
    return name;
}
