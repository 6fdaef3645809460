#include "report/IsoTime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(IsoTimeTest, ReadsTheRecordsTimesToUtc) {
    const struct {
        const char* text;
        std::optional<std::string> day;  // nothing: not a time
    } cases[] = {
        {"2026-06-15T08:00:00Z", "2026-06-15"},
        {"2026-06-15T23:59:59Z", "2026-06-15"},
        {"2026-06-15T23:30:00-01:00", "2026-06-16"},
        {"2026-06-15T00:30:00+0100", "2026-06-14"},
        {"2026-06-15T08:00:00.250Z", "2026-06-15"},
        {"2026-06-15 08:00:00", "2026-06-15"},
        {"2024-02-29T12:00:00Z", "2024-02-29"},
        {"1969-12-31T23:00:00Z", "1969-12-31"},
        {"2025-02-29T12:00:00Z", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-06-15T24:00:00Z", std::nullopt},
        {"2026-06-15T08:00Z", std::nullopt},
        {"2026-06-15T08:00:00Zjunk", std::nullopt},
        {"2026-06-15T08:00:00+1", std::nullopt},
        {"2026-06-15", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto seconds = IsoTimeSeconds(c.text);
        ASSERT_EQ(seconds.has_value(), c.day.has_value()) << c.text;
        if (seconds) {
            EXPECT_EQ(UtcDayOf(*seconds), *c.day) << c.text;
        }
    }
    EXPECT_EQ(IsoTimeSeconds("1970-01-01T00:00:00Z"), 0);
    EXPECT_EQ(IsoTimeSeconds("2026-06-15T08:00:00+02:00"), IsoTimeSeconds("2026-06-15T06:00:00Z"));
}

TEST(IsoTimeTest, ParsesADayOnly) {
    EXPECT_EQ(ParseDay("2026-06-15"), "2026-06-15");
    for (const char* bad : {"2026-6-15", "2026-06-31", "15.06.2026", "2026-06-15T00:00:00Z", ""}) {
        EXPECT_FALSE(ParseDay(bad)) << bad;
    }
}
