#include "base/OleDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(OleDate, FormatsDateValuesToTheNearestSecond) {
    struct Case {
        double date;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {1.5, "1899-12-31 12:00:00"},
        {-1.25, "1899-12-29 06:00:00"},   // day back, time of day forward
        {-0.5, "1899-12-30 12:00:00"},    // the same day as 0.5
        {-2.75, "1899-12-28 18:00:00"},
        {36585.0, "2000-02-29 00:00:00"},
        {45000.0 + 13.0 / 24 + 7.0 / 1440, "2023-03-15 13:07:00"},
        {2.0 - 0.4 / 86400, "1900-01-01 00:00:00"},       // 0.4 s before midnight rounds up
        {1.0 + 59.4 / 86400, "1899-12-31 00:00:59"},
        {1.0 + 59.6 / 86400, "1899-12-31 00:01:00"},
        {-657434.0, "0100-01-01 00:00:00"},
        {2958465.0 + 86398.0 / 86400, "9999-12-31 23:59:58"},
    };
    for (const Case& c : cases) EXPECT_EQ(OleDate::format(c.date), c.text) << c.date;
}

TEST(OleDate, ValidValuesAreFiniteAndWithinTheYears100To9999) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double date;
        bool valid;
    };
    const Case cases[] = {
        {0.0, true},
        {-657434.0, true},       // 1 January 100
        {-657434.5, true},       // noon of that day
        {-657435.0, false},      // 31 December 99
        {2958465.999, true},     // late on 31 December 9999
        {2958466.0, false},      // 1 January 10000
        {std::numeric_limits<double>::quiet_NaN(), false},
        {inf, false},
        {-inf, false},
    };
    for (const Case& c : cases) EXPECT_EQ(OleDate::isValid(c.date), c.valid) << c.date;
}

TEST(OleDate, PartsAndValuesConvertBothWays) {
    const OleDate::Parts parts[] = {
        {2026, 6, 15, 10, 0, 0},
        {1899, 12, 29, 6, 0, 0},
        {1899, 12, 30, 23, 59, 59},
        {1600, 2, 29, 12, 34, 56},
        {100, 1, 1, 0, 0, 1},
        {9999, 12, 31, 23, 59, 59},
    };
    for (const OleDate::Parts& p : parts) {
        const OleDate::Parts back = OleDate::toParts(OleDate::fromParts(p));
        EXPECT_EQ(back.year, p.year);
        EXPECT_EQ(back.month, p.month);
        EXPECT_EQ(back.day, p.day);
        EXPECT_EQ(back.hour, p.hour);
        EXPECT_EQ(back.minute, p.minute);
        EXPECT_EQ(back.second, p.second) << p.year;
    }
    EXPECT_DOUBLE_EQ(OleDate::fromParts({1899, 12, 29, 6, 0, 0}), -1.25);
    EXPECT_DOUBLE_EQ(OleDate::fromParts({2026, 6, 15, 0, 0, 0}), 46188.0);
    // Parts past their range carry over.
    EXPECT_DOUBLE_EQ(OleDate::fromParts({2025, 13, 1, 0, 0, 0}),
                     OleDate::fromParts({2026, 1, 1, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(OleDate::fromParts({2026, 3, 0, 24, 0, 0}),
                     OleDate::fromParts({2026, 3, 1, 0, 0, 0}));
}

TEST(OleDate, AnInvalidValueGivesTheZeroDate) {
    const OleDate::Parts p = OleDate::toParts(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(p.year, 1899);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.day, 30);
    EXPECT_EQ(OleDate::format(1e300), "1899-12-30 00:00:00");
    EXPECT_EQ(OleDate::toWholeSeconds(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(OleDate, WholeSecondsAndLinearDaysRunContinuouslyAcrossTheEpoch) {
    EXPECT_EQ(OleDate::toWholeSeconds(-1.25), -64800);  // 18 hours before the epoch
    EXPECT_DOUBLE_EQ(OleDate::fromWholeSeconds(-64800), -1.25);
    EXPECT_DOUBLE_EQ(OleDate::fromWholeSeconds(-86400), -1.0);
    EXPECT_DOUBLE_EQ(OleDate::toLinearDays(-1.25), -0.75);
    EXPECT_DOUBLE_EQ(OleDate::fromLinearDays(-0.75), -1.25);
    for (double date : {-3.5, -2.0, -1.75, -0.25, 0.0, 0.25, 1.0, 46188.4375}) {
        EXPECT_DOUBLE_EQ(OleDate::fromLinearDays(OleDate::toLinearDays(date)),
                         date < 0 && date > -1 ? -date : date)
            << date;
    }
    // One second before 30 December 1899 00:00 is 29 December 23:59:59.
    EXPECT_EQ(OleDate::format(OleDate::fromWholeSeconds(-1)), "1899-12-29 23:59:59");
}

}  // namespace
