#include "base/TimeLeft.h"

#include "base/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void TimeLeft::start(double now, long done) {
    startTime_ = now;
    samples_.clear();
    samples_.emplace_back(now, done);
}

std::optional<long> TimeLeft::estimate(double now, long done, long total) {
    if (samples_.empty()) start(now);
    samples_.emplace_back(now, done);
    // Only the last sample at or before the window's start is kept of what lies before it.
    while (samples_.size() > 2 && samples_[1].first <= now - kRecentSeconds) samples_.pop_front();

    const auto& [since, doneThen] = samples_.front();
    const double elapsed = now - since;
    const long moved = done - doneThen;
    if (total <= 0 || moved <= 0 || !(now - startTime_ >= kMinimumSeconds) || !(elapsed > 0.0)) {
        return std::nullopt;
    }
    const long left = std::max(0L, total - done);
    const double seconds = static_cast<double>(left) * elapsed / static_cast<double>(moved);
    // A week is beyond any transfer; a rate that small is no estimate.
    if (!(seconds <= 7.0 * 86400.0)) return std::nullopt;
    return static_cast<long>(std::ceil(seconds));
}

std::string FormatTimeLeft(long seconds) {
    seconds = std::max(0L, seconds);
    const long hours = seconds / 3600;
    const long minutes = seconds / 60 % 60;
    const long rest = seconds % 60;
    char text[32];
    if (hours > 0) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", hours, minutes, rest);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", minutes, rest);
    }
    return text;
}

long PercentDone(long done, long total) {
    if (total <= 0) return 0;
    const double percent =
        RoundHalfEven(static_cast<double>(std::max(done, 0L)) * 100.0 / static_cast<double>(total));
    return static_cast<long>(std::min(percent, 100.0));
}

std::string ProgressText(TransferPhase phase, long done, long total,
                         std::optional<long> secondsLeft) {
    std::string text = phase == TransferPhase::Writing ? "Writing " : "Verifying ";
    text += std::to_string(PercentDone(done, total)) + " %";
    // The dash is an en dash (U+2013).
    if (secondsLeft) text += " \xE2\x80\x93 " + FormatTimeLeft(*secondsLeft) + " left";
    return text;
}
