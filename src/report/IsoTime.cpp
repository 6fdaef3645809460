/*
 * Converts between ISO 8601 text and seconds since 1970 by integer arithmetic, without the C
 * library's time functions or the computer's time zone. Parsing checks fixed character positions,
 * has DateAt turn the date into days, then adds the time of day less the offset; UtcDayOf goes
 * back from seconds to a date. Text that does not fit gives nothing.
 */
#include "report/IsoTime.h"

#include <cstdio>

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years here run from March, so January and February belong to the year before and the leap
    // day falls last. 1970-01-01 becomes year 1969 with era 4, yoe 369, doy 306 and doe 135080,
    // and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Undoes DaysFromCivil: day 0 gives doe 135080, yoe 369, doy 306 and mp 10, which is January 1.
// January and February get the year back that was taken off: 1970.
Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(std::int64_t y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Reads `count` digits at `pos` as a number; false when one is not a digit.
bool Digits(const std::string& text, std::size_t pos, std::size_t count, unsigned& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

// "YYYY-MM-DD" at the start of the text: its days since 1970.
std::optional<std::int64_t> DateAt(const std::string& text) {
    unsigned y = 0, m = 0, d = 0;
    if (!Digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, m) ||
        text[7] != '-' || !Digits(text, 8, 2, d)) {
        return std::nullopt;
    }
    if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
    return DaysFromCivil(y, m, d);
}

}  // namespace

std::optional<std::int64_t> IsoTimeSeconds(const std::string& text) {
    const std::optional<std::int64_t> days = DateAt(text);
    unsigned h = 0, min = 0, s = 0;
    // A second of 60 is let through for leap seconds and runs into the next minute: 23:59:60
    // counts as 00:00:00 of the next day.
    if (!days || text.size() < 19 || (text[10] != 'T' && text[10] != ' ') ||
        !Digits(text, 11, 2, h) || text[13] != ':' || !Digits(text, 14, 2, min) ||
        text[16] != ':' || !Digits(text, 17, 2, s) || h > 23 || min > 59 || s > 60) {
        return std::nullopt;
    }
    std::size_t pos = 19;
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        const std::size_t digitsStart = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
        if (pos == digitsStart) return std::nullopt;
    }
    std::int64_t offset = 0;
    if (pos == text.size() || (text[pos] == 'Z' && pos + 1 == text.size())) {
        // UTC
    } else if (text[pos] == '+' || text[pos] == '-') {
        unsigned oh = 0, om = 0;
        // Both "+02:00" and "+0200" are taken, with nothing after them; "+02" alone is refused.
        const bool colon = pos + 3 < text.size() && text[pos + 3] == ':';
        if (!Digits(text, pos + 1, 2, oh) || !Digits(text, pos + (colon ? 4 : 3), 2, om) ||
            pos + (colon ? 6 : 5) != text.size() || oh > 23 || om > 59) {
            return std::nullopt;
        }
        // East of UTC is ahead of it, so the offset is subtracted below: 08:00:00+02:00 has offset
        // 7200 and gives 06:00:00 UTC.
        offset = (text[pos] == '+' ? 1 : -1) * static_cast<std::int64_t>(oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    return *days * kSecondsPerDay + h * 3600 + min * 60 + s - offset;
}

std::string UtcDayOf(std::int64_t seconds) {
    std::int64_t days = seconds / kSecondsPerDay;
    // Division rounds toward zero, so times before 1970 need one day less: -1 second gives day 0,
    // then -1, which is 1969-12-31.
    if (seconds % kSecondsPerDay < 0) --days;
    const Civil c = CivilFromDays(days);
    char text[32];
    // Zero padding makes days with four-digit years sort as text in date order, which
    // ReportAggregation relies on.
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(c.year), c.month,
                  c.day);
    return text;
}

std::optional<std::string> ParseDay(const std::string& text) {
    // DateAt looks only at the start of the text, so the length check is what refuses anything
    // after the day.
    if (text.size() != 10 || !DateAt(text)) return std::nullopt;
    return text;
}
