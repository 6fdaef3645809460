#include "testcycle/WholeSeconds.h"

#include "base/LocalTime.h"
#include "base/OleDate.h"

#include <cmath>

namespace {
constexpr double kSecondsPerDay = 86400.0;
// Date values carry about a microsecond of rounding at today's dates.
constexpr double kTolerance = 1e-3;
// Seconds from the epoch to the ends of the valid date range, with margin for the arithmetic.
constexpr double kMaxSeconds = 4e11;
}  // namespace

std::int64_t WholeSecondsOf(double date) {
    if (std::isnan(date)) return 0;
    const double seconds = OleDate::toLinearDays(date) * kSecondsPerDay;
    if (seconds > kMaxSeconds) return static_cast<std::int64_t>(kMaxSeconds);
    if (seconds < -kMaxSeconds) return -static_cast<std::int64_t>(kMaxSeconds);
    const double nearest = std::round(seconds);
    if (std::fabs(seconds - nearest) < kTolerance) return static_cast<std::int64_t>(nearest);
    return static_cast<std::int64_t>(std::floor(seconds));
}

double LocalDateInWholeSeconds(LocalTime& localTime, std::int64_t addSeconds) {
    return OleDate::fromWholeSeconds(WholeSecondsOf(localTime.now()) + addSeconds);
}
