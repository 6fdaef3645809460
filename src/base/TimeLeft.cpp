#include "base/TimeLeft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void TimeLeft::start(double now, long done) {
    startTime_ = now;
    startDone_ = done;
}

std::optional<long> TimeLeft::estimate(double now, long done, long total) const {
    const double elapsed = now - startTime_;
    const long moved = done - startDone_;
    if (total <= 0 || moved <= 0 || !(elapsed >= kMinimumSeconds)) return std::nullopt;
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

std::string ProgressText(long done, long total, std::optional<long> secondsLeft) {
    const long percent =
        total > 0 ? static_cast<long>(std::clamp(done, 0L, total) * 100.0 / total) : 0;
    std::string text = std::to_string(percent) + " %";
    // The dash is an en dash (U+2013).
    if (secondsLeft) text += " \xE2\x80\x93 " + FormatTimeLeft(*secondsLeft) + " left";
    return text;
}
