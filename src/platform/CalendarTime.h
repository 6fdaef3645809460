#pragma once

#include <ctime>

// The local calendar time of `t` in the system's time zone; false when the system cannot
// convert it.
bool LocalCalendarTime(std::time_t t, std::tm& local);
