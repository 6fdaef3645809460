#include "base/VirtualClock.h"

#include <cmath>

namespace {
std::int64_t toMicros(double seconds) {
    return static_cast<std::int64_t>(std::ceil(seconds * 1e6 - 1e-6));
}
}  // namespace

bool VirtualClock::runOneDue() {
    if (events_.empty() || events_.begin()->first.first > micros_) return false;
    auto node = events_.extract(events_.begin());
    // The event is removed before it runs, so a callback that waits (and pumps) cannot run
    // itself again.
    node.mapped()();
    return true;
}

void VirtualClock::pump(double maxSeconds) {
    while (runOneDue()) {
    }
    std::int64_t step = toMicros(maxSeconds);
    if (step < 1) step = 1;
    std::int64_t target = micros_ + step;
    if (!events_.empty() && events_.begin()->first.first < target) {
        target = std::max(micros_, events_.begin()->first.first);
    }
    micros_ = target;
    while (runOneDue()) {
    }
}

int VirtualClock::schedule(double at, Callback fn) {
    int id = nextId_++;
    events_.emplace(std::make_pair(toMicros(at), id), std::move(fn));
    return id;
}

void VirtualClock::cancel(int id) {
    for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (it->first.second == id) {
            events_.erase(it);
            return;
        }
    }
}

void VirtualClock::advance(double seconds) {
    const std::int64_t end = micros_ + toMicros(seconds);
    while (micros_ < end) {
        pump(static_cast<double>(end - micros_) / 1e6);
    }
    while (runOneDue()) {
    }
}
