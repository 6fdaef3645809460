#pragma once

#include <cstdint>

class LocalTime;

// Date values taken to the whole second, as the tracer's clock counts: seconds since the date
// epoch, the fraction of a second dropped (a value a hair below a whole second, as date
// arithmetic leaves it, counts as that second).
std::int64_t WholeSecondsOf(double date);

// The current local date and time in whole seconds, as a date value, plus `addSeconds`.
double LocalDateInWholeSeconds(LocalTime& localTime, std::int64_t addSeconds = 0);
