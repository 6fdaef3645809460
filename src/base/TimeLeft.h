#pragma once

#include "base/TransferPhase.h"

#include <deque>
#include <optional>
#include <string>
#include <utility>

// The time a long transfer still needs, from the rate of its recent past: what is left at the
// rate of the last kRecentSeconds (or since the start, when it began later), in whole seconds
// rounded up. A short stall so raises the figure for no longer than that window.
class TimeLeft {
public:
    // No figure before this much time has passed: the first pieces say little about the rate.
    static constexpr double kMinimumSeconds = 1.0;
    // The rate is measured over this much of the transfer's recent past.
    static constexpr double kRecentSeconds = 10.0;

    // The transfer starts at `now` (seconds on the operation's clock) with `done` units done.
    void start(double now, long done = 0);

    // Notes `done` of `total` units done at `now` and returns the seconds left; nothing while the
    // rate is not known yet (too early, or nothing done in the window).
    std::optional<long> estimate(double now, long done, long total);

private:
    double startTime_ = 0.0;
    // (time, done) of the transfer's recent past, oldest first: the first one at or before the
    // window's start.
    std::deque<std::pair<double, long>> samples_;
};

// "2:51": minutes and seconds; "1:02:03" from an hour on.
std::string FormatTimeLeft(long seconds);

// The share of `total` that `done` is, in whole percent rounded half to even (as the upload's
// "% Complete." line rounds), at most 100.
long PercentDone(long done, long total);

// The text of a progress bar: "Writing 42 %", or "Writing 42 % – 2:51 left" when the time left
// is known ("Verifying ..." for the read-back).
std::string ProgressText(TransferPhase phase, long done, long total,
                         std::optional<long> secondsLeft);
