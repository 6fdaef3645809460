#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/VirtualClock.h"
#include "platform/SystemLocalTime.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockLocalTime, MovesOnWithTheClockFromTheChosenDate) {
    VirtualClock clock;
    clock.advance(7.0);  // the date is fixed at the clock's time of construction
    ClockLocalTime local(clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0}));
    EXPECT_EQ(OleDate::format(local.now()), "2026-06-15 10:00:00");
    clock.advance(90.0);
    EXPECT_EQ(OleDate::format(local.now()), "2026-06-15 10:01:30");
    clock.advance(14 * 3600.0);
    EXPECT_EQ(OleDate::format(local.now()), "2026-06-16 00:01:30");

    local.setDate(OleDate::fromParts({2030, 1, 1, 0, 0, 0}));
    clock.advance(1.0);
    EXPECT_EQ(OleDate::format(local.now()), "2030-01-01 00:00:01");
}

TEST(ClockLocalTime, CrossesTheEpochWhereDateValuesChangeSign) {
    VirtualClock clock;
    ClockLocalTime local(clock, -1.25);  // 29 December 1899 06:00
    clock.advance(12 * 3600.0);
    EXPECT_DOUBLE_EQ(local.now(), -1.75);  // 18:00 the same day
    clock.advance(12 * 3600.0);
    EXPECT_DOUBLE_EQ(local.now(), 0.25);   // 30 December 06:00
}

TEST(SystemLocalTime, GivesAValidPresentDate) {
    SystemLocalTime local;
    const double now = local.now();
    EXPECT_TRUE(OleDate::isValid(now));
    EXPECT_GT(now, OleDate::fromParts({2024, 1, 1, 0, 0, 0}));
}

}  // namespace
