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

// Calendar date and time of a valid value, to the nearest second.
Parts toParts(double date);

// Whole seconds since the epoch of the date value, rounded to the nearest second.
std::int64_t toWholeSeconds(double date);
double fromWholeSeconds(std::int64_t seconds);

// "yyyy-mm-dd hh:nn:ss"
std::string format(double date);

}  // namespace OleDate
