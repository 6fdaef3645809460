#pragma once

#include "base/LocalTime.h"

// The operating system's local date and time.
class SystemLocalTime : public LocalTime {
public:
    double now() override;
};
