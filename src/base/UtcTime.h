#pragma once

#include <string>

// The current date and time in UTC, where it is data (the time stamp of a service record row).
// Values are OLE Automation dates, as those of LocalTime.
class UtcTime {
public:
    virtual ~UtcTime() = default;
    virtual double now() = 0;
};

// The operating system's clock.
class SystemUtcTime : public UtcTime {
public:
    double now() override;
};

// ISO 8601 in UTC to the second: "2026-06-15T08:00:00Z".
std::string FormatIsoUtc(double date);
