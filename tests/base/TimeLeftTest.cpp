#include "base/TimeLeft.h"

#include <gtest/gtest.h>

TEST(TimeLeftTest, WhatIsLeftAtTheRateSoFar) {
    TimeLeft eta;
    eta.start(100.0);
    struct Case {
        double now;
        long done, total;
        std::optional<long> left;
    };
    const Case cases[] = {
        {100.5, 64, 25600, std::nullopt},  // too early to tell
        {102.0, 0, 25600, std::nullopt},   // nothing moved yet
        {110.0, 1000, 25600, 246},         // 100 a second: 246 s for 24600
        {110.0, 1001, 25600, 246},         // 245.75... rounded up
        {110.0, 25600, 25600, 0},
        {110.0, 30000, 25600, 0},          // past the end: nothing left
        {110.0, 100, 0, std::nullopt},     // no total
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eta.estimate(c.now, c.done, c.total), c.left) << c.now << " " << c.done;
    }
    // A transfer that resumes from a later point measures from there.
    eta.start(200.0, 5000);
    EXPECT_EQ(eta.estimate(205.0, 5500, 6000), 5);
}

TEST(TimeLeftTest, Formats) {
    EXPECT_EQ(FormatTimeLeft(171), "2:51");
    EXPECT_EQ(FormatTimeLeft(0), "0:00");
    EXPECT_EQ(FormatTimeLeft(59), "0:59");
    EXPECT_EQ(FormatTimeLeft(3723), "1:02:03");
    EXPECT_EQ(ProgressText(10752, 25600, 171), "42 % \xE2\x80\x93 2:51 left");
    EXPECT_EQ(ProgressText(10752, 25600, std::nullopt), "42 %");
    EXPECT_EQ(ProgressText(25600, 25600, 0), "100 % \xE2\x80\x93 0:00 left");
}
