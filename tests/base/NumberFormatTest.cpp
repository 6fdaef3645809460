#include "base/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FormatFixed, FixedDecimalsWithoutThousandsSeparators) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {-5.5, 2, "-5.50"},
        {0.0, 2, "0.00"},
        {1234.567, 2, "1234.57"},
        {23.456, 2, "23.46"},
        {0.999, 2, "1.00"},
        {1234567.0, 2, "1234567.00"},
        {0.05, 1, "0.1"},            // 0.05 is a little above the half as a double
        {1.005, 2, "1.00"},          // and 1.005 a little below
        {-100.0, 2, "-100.00"},
        {7.0, 0, "7"},
        {1.0, -3, "1"},              // no decimals asked for
        {-0.001, 2, "0.00"},         // a negative value that rounds to zero has no sign
        {-0.0, 2, "0.00"},
        {-0.004999, 2, "0.00"},
        {-0.005001, 2, "-0.01"},
        {1e-7, 2, "0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    }
}

TEST(FormatFixed, UsesTheDecimalSeparatorGiven) {
    EXPECT_EQ(FormatFixed(-5.5, 2, ","), "-5,50");
    EXPECT_EQ(FormatFixed(1234.567, 2, ","), "1234,57");
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        double rounded;
    };
    const Case cases[] = {
        {0.5, 0.0},    {1.5, 2.0},     {2.5, 2.0},     {3.5, 4.0},   {4.5, 4.0},
        {5.5, 6.0},    {-0.5, 0.0},    {-1.5, -2.0},   {-2.5, -2.0}, {2.4999, 2.0},
        {2.5001, 3.0}, {-2.5001, -3.0}, {99.54, 100.0}, {0.0, 0.0},  {1e17, 1e17},
        {4503599627370495.5, 4503599627370496.0},  // the largest doubles with a half
    };
    for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
}

}  // namespace
