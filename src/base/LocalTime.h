#pragma once

class Clock;

// The current local date and time, where it is data (battery date, programmed start time, the
// error log's time stamp, the battery estimate). Values are OLE Automation dates: days since
// 30 December 1899 00:00:00, the fraction being the time of day.
class LocalTime {
public:
    virtual ~LocalTime() = default;
    virtual double now() = 0;
};

// The operating system's local date and time.
class SystemLocalTime : public LocalTime {
public:
    double now() override;
};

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
