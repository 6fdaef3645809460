#pragma once

// The one source of time for the core, and the way waits let pending events run.
class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic time in seconds.
    virtual double now() = 0;

    // Lets pending events (repaints, clicks, timer ticks, arriving bytes) run, then waits at
    // most maxSeconds. It may return earlier, for example when an event arrived.
    virtual void pump(double maxSeconds) = 0;
};
