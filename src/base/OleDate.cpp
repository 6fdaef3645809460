#include "base/OleDate.h"

#include <cmath>
#include <cstdio>

namespace OleDate {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// 1 January 100 and 1 January 10000 as date values: the accepted range lies between them.
constexpr double kFirstValidDay = -657434.0;
constexpr double kEndOfValidDays = 2958466.0;

constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1 March of year 0 based civil calendar, shifted so that 1970-01-01 is day 0.
constexpr std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

constexpr std::int64_t kEpochDays = daysFromCivil(1899, 12, 30);

}  // namespace

bool isValid(double date) {
    return std::isfinite(date) && date > kFirstValidDay - 1.0 && date < kEndOfValidDays;
}

double toLinearDays(double date) {
    if (!(date < 0.0)) return date;
    const double whole = std::trunc(date);
    return whole + (whole - date);
}

double fromLinearDays(double days) {
    if (!(days < 0.0)) return days;
    const double whole = std::floor(days);
    const double fraction = days - whole;
    return fraction == 0.0 ? whole : whole - fraction;
}

std::int64_t toWholeSeconds(double date) {
    if (std::isnan(date)) return 0;
    if (date <= kFirstValidDay - 1.0) {
        return static_cast<std::int64_t>(kFirstValidDay) * kSecondsPerDay;
    }
    if (date >= kEndOfValidDays) {
        return static_cast<std::int64_t>(kEndOfValidDays) * kSecondsPerDay - 1;
    }
    return std::llround(toLinearDays(date) * static_cast<double>(kSecondsPerDay));
}

double fromWholeSeconds(std::int64_t seconds) {
    const std::int64_t days = floorDiv(seconds, kSecondsPerDay);
    const std::int64_t rest = seconds - days * kSecondsPerDay;
    return fromLinearDays(static_cast<double>(days) +
                          static_cast<double>(rest) / static_cast<double>(kSecondsPerDay));
}

double fromParts(const Parts& parts) {
    // Months outside 1..12 carry into the year; days, hours, minutes and seconds simply add up.
    std::int64_t year = parts.year;
    std::int64_t month0 = static_cast<std::int64_t>(parts.month) - 1;
    year += floorDiv(month0, 12);
    month0 -= floorDiv(month0, 12) * 12;
    const std::int64_t days = daysFromCivil(year, month0 + 1, 1) + (parts.day - 1) - kEpochDays;
    const std::int64_t seconds = days * kSecondsPerDay + std::int64_t{parts.hour} * 3600 +
                                 std::int64_t{parts.minute} * 60 + parts.second;
    return fromWholeSeconds(seconds);
}

Parts toParts(double date) {
    Parts parts;
    if (!isValid(date)) return parts;
    const std::int64_t seconds = toWholeSeconds(date);
    const std::int64_t days = floorDiv(seconds, kSecondsPerDay);
    const std::int64_t ofDay = seconds - days * kSecondsPerDay;
    std::int64_t year = 0;
    civilFromDays(days + kEpochDays, year, parts.month, parts.day);
    parts.year = static_cast<int>(year);
    parts.hour = static_cast<int>(ofDay / 3600);
    parts.minute = static_cast<int>(ofDay / 60 % 60);
    parts.second = static_cast<int>(ofDay % 60);
    return parts;
}

std::string format(double date) {
    const Parts p = toParts(date);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second);
    return text;
}

}  // namespace OleDate
