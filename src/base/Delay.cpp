#include "base/Delay.h"

#include "base/Clock.h"

#include <algorithm>
#include <cmath>

namespace {
// No wait is longer than this; a clock that moves further than this at once has jumped.
constexpr double kLongestWait = 10.0;
// How much further than the pump was asked to wait the clock may move before it counts as a
// jump (a pump that oversleeps a little is not a jump).
constexpr double kJumpSlack = 1.0;
}  // namespace

void Delay(Clock& clock, float seconds) {
    // Compared in double so that the wait never ends before the time asked for; NaN or a
    // negative time does not wait at all.
    if (!(seconds > 0.0f) || clock.cancelled()) return;
    const double wanted = std::min(static_cast<double>(seconds), kLongestWait);
    // A failure while waiting (an event that broke down while it was let run) only ends the
    // wait early; the caller goes on as after any other wait.
    try {
        double start = clock.now();
        double elapsed = 0.0;
        while (elapsed < wanted) {
            const double remaining = wanted - elapsed;
            clock.pump(remaining);
            if (clock.cancelled()) return;
            const double now = clock.now();
            const double since = std::fabs(now - start);
            if (since > kLongestWait && since > elapsed + remaining + kJumpSlack) {
                // The clock jumped (midnight, a clock change): the wait starts over rather than
                // ending early or never.
                start = now;
                elapsed = 0.0;
            } else {
                elapsed = since;
            }
        }
    } catch (...) {
    }
}
