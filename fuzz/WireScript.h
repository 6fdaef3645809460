#pragma once

#include <cstdint>
#include <vector>

class FuzzedDataProvider;
class VirtualClock;
class WatchedCradle;

// Wire behaviour taken from a fuzz input: the fault knobs of the simulated cradle and tracer,
// each armed as a chosen frame is written (the frame numbered from 0 after install; a lone lead
// byte is not a frame).
class WireScript {
public:
    // Reads at most `maxEvents` events of four bytes each: frame number, knob, count, parameter.
    WireScript(FuzzedDataProvider& in, int maxEvents);

    // Arms the events on `cradle` through its beforeWrite hook; a cable pulled by an event is
    // plugged back on `clock` when the event says so.
    void install(WatchedCradle& cradle, VirtualClock& clock) const;

private:
    struct Event {
        int frame;
        std::uint8_t knob;
        int count;
        std::uint8_t parameter;
    };
    static void arm(const Event& e, WatchedCradle& cradle, VirtualClock& clock);

    std::vector<Event> events_;
};
