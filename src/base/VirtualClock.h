#pragma once

#include "base/Clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

// Time for tests and fast simulations: a wait advances the time at once to the next scheduled
// event or to its end, whichever comes first, and runs the events that fall due on the way.
// Time is kept in whole microseconds so that runs are exactly repeatable.
class VirtualClock : public Clock {
public:
    using Callback = std::function<void()>;

    double now() override { return static_cast<double>(micros_) / 1e6; }
    std::int64_t nowMicros() const { return micros_; }

    // Runs the events due now, then advances to the next event or by maxSeconds (at least 1 us).
    void pump(double maxSeconds) override;

    // Schedules fn at the absolute time `at` (seconds); returns an id for cancel().
    int schedule(double at, Callback fn);
    void cancel(int id);

    // Lets `seconds` of virtual time pass, running every event that falls due.
    void advance(double seconds);

    // Number of events still scheduled.
    std::size_t pending() const { return events_.size(); }

private:
    bool runOneDue();

    std::int64_t micros_ = 0;
    int nextId_ = 1;
    // Ordered by (due time, id) so that events at the same time run in scheduling order.
    std::map<std::pair<std::int64_t, int>, Callback> events_;
};
