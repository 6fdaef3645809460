#pragma once

#include <cstdint>
#include <string>

// OLE Automation date values: days since 30 December 1899 00:00:00; the fraction is the time of
// day. Negative values count back from the same day, the fraction still running forward.
namespace OleDate {

struct Parts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};

// A value the date library accepts: finite and within 1 January 100 .. 31 December 9999.
bool isValid(double date);

// The date value of a calendar date and time (no range check of the parts).
double fromParts(const Parts& parts);

// Calendar date and time of a valid value, to the nearest second. An invalid value gives the
// zero date's parts.
Parts toParts(double date);

// Whole seconds since the epoch of the date value, rounded to the nearest second. Values
// outside the valid range are taken at the nearest end of it; NaN gives 0.
std::int64_t toWholeSeconds(double date);
double fromWholeSeconds(std::int64_t seconds);

// Continuous days since the epoch (negative before it): -1.25 (29 December 1899 06:00) is -0.75.
// Time arithmetic is done on this scale and turned back into a date value.
double toLinearDays(double date);
double fromLinearDays(double days);

// "yyyy-mm-dd hh:nn:ss"
std::string format(double date);

}  // namespace OleDate
