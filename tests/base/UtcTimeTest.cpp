/*
 * Checks the system clock's UTC time and one fixed date in their ISO 8601 form.
 */
#include "base/UtcTime.h"

#include "base/OleDate.h"

#include <gtest/gtest.h>

#include <ctime>

TEST(UtcTimeTest, TheSystemsTimeInUtcAsIso8601) {
    // Reading the clock on both sides of the call lets the second turn once without failing the
    // test.
    const std::time_t before = std::time(nullptr);
    const std::string stamp = FormatIsoUtc(SystemUtcTime().now());
    const std::time_t after = std::time(nullptr);
    std::tm utc{};
    char expected[2][32];
    for (int i = 0; i < 2; ++i) {
        const std::time_t t = i == 0 ? before : after;
        utc = *std::gmtime(&t);
        std::strftime(expected[i], sizeof expected[i], "%Y-%m-%dT%H:%M:%SZ", &utc);
    }
    EXPECT_TRUE(stamp == expected[0] || stamp == expected[1]) << stamp;
    EXPECT_EQ(FormatIsoUtc(OleDate::fromParts({2026, 1, 2, 3, 4, 5})), "2026-01-02T03:04:05Z");
}
