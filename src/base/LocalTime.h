#pragma once

#include <ctime>

class Clock;

// The current local date and time, where it is data (battery date, programmed start time, the
// error log's time stamp, the battery estimate). Values are OLE Automation dates: days since
// 30 December 1899 00:00:00, the fraction being the time of day.
class LocalTime {
public:
    virtual ~LocalTime() = default;
    virtual double now() = 0;
};

// The date value of a local calendar time (the system's clock is read in the platform layer).
// A leap second (tm_sec 60) is taken as the last second of its minute.
double DateValueOf(const std::tm& local);

// A fixed start date that moves on with a clock: tests and simulations get a "now" that they
// choose and that advances in virtual time.
class ClockLocalTime : public LocalTime {
public:
    ClockLocalTime(Clock& clock, double startDate);
    double now() override;
    void setDate(double date);  // "now" becomes `date` at the clock's current time

private:
    Clock& clock_;
    double startDate_;
    double startSeconds_;
};
