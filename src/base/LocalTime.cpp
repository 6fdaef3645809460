#include "base/LocalTime.h"

#include "base/Clock.h"
#include "base/OleDate.h"

#include <ctime>

double DateValueOf(const std::tm& local) {
    OleDate::Parts parts;
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return OleDate::fromParts(parts);
}

ClockLocalTime::ClockLocalTime(Clock& clock, double startDate)
    : clock_(clock), startDate_(startDate), startSeconds_(clock.now()) {}

double ClockLocalTime::now() {
    // Date values before the epoch are not continuous (the fraction runs forward from a day that
    // counts backwards), so the elapsed time is added on the linear scale.
    const double elapsedDays = (clock_.now() - startSeconds_) / 86400.0;
    return OleDate::fromLinearDays(OleDate::toLinearDays(startDate_) + elapsedDays);
}

void ClockLocalTime::setDate(double date) {
    startDate_ = date;
    startSeconds_ = clock_.now();
}
