#pragma once

#include <optional>
#include <string>

// The time a long transfer still needs, from the rate measured since it started: what is left
// at the average rate so far, in whole seconds rounded up.
class TimeLeft {
public:
    // No figure before this much time has passed: the first pieces say little about the rate.
    static constexpr double kMinimumSeconds = 1.0;

    // The transfer starts at `now` (seconds on the operation's clock) with `done` units done.
    void start(double now, long done = 0);

    // Seconds left at `now` with `done` of `total` units done; nothing while the rate is not
    // known yet (too early, or nothing done since the start).
    std::optional<long> estimate(double now, long done, long total) const;

private:
    double startTime_ = 0.0;
    long startDone_ = 0;
};

// "2:51": minutes and seconds; "1:02:03" from an hour on.
std::string FormatTimeLeft(long seconds);

// The text of a progress bar: "42 %", or "42 % – 2:51 left" when the time left is known.
std::string ProgressText(long done, long total, std::optional<long> secondsLeft);
