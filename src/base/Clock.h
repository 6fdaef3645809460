#pragma once

#include <functional>
#include <utility>

// The one source of time for the core, and the way waits let pending events run.
class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic time in seconds.
    virtual double now() = 0;

    // Lets pending events (repaints, clicks, timer ticks, arriving bytes) run, then waits at
    // most maxSeconds. It may return earlier, for example when an event arrived.
    virtual void pump(double maxSeconds) = 0;

    // Whether the running operation is to end at once (Ctrl-C, Exit): waits then return at once
    // and the link sends nothing more, so the operation ends through its own exits.
    bool cancelled() const { return cancelCheck_ && cancelCheck_(); }
    // Who tells (empty: nothing cancels).
    void setCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }

private:
    std::function<bool()> cancelCheck_;
};
