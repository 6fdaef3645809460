#include "base/UtcTime.h"

#include "base/OleDate.h"

#include <cstdio>
#include <ctime>

namespace {
// The date value of 1 January 1970, where the system's time count starts.
constexpr double kUnixEpochDate = 25569.0;
}  // namespace

double SystemUtcTime::now() {
    const auto seconds = static_cast<std::int64_t>(std::time(nullptr));
    return OleDate::fromLinearDays(kUnixEpochDate + static_cast<double>(seconds) / 86400.0);
}

std::string FormatIsoUtc(double date) {
    const OleDate::Parts p = OleDate::toParts(date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", p.year, p.month, p.day,
                  p.hour, p.minute, p.second);
    return text;
}
