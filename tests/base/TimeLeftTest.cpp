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

TEST(TimeLeftTest, AShortStallRaisesTheFigureOnlyWhileItIsRecent) {
    // 100 units a second, a 30 s stall at 100 s, then 100 a second again.
    TimeLeft eta;
    eta.start(0.0);
    long done = 0;
    for (int t = 1; t <= 100; ++t) eta.estimate(t, done += 100, 100000);
    EXPECT_EQ(eta.estimate(100.0, done, 100000), 900);
    // The stall: nothing moves, so no new figure is asked for until it ends.
    double now = 130.0;
    const std::optional<long> rightAfter = eta.estimate(now, done += 100, 100000);
    ASSERT_TRUE(rightAfter);
    EXPECT_GT(*rightAfter, 900);  // the last 10 s held the stall's end
    for (int s = 1; s <= 10; ++s) eta.estimate(now + s, done += 100, 100000);
    // Ten seconds later the stall has left the window: the rate is the recent one again.
    EXPECT_EQ(eta.estimate(now + 10.0, done, 100000), (100000 - done) / 100);
}

TEST(TimeLeftTest, Formats) {
    EXPECT_EQ(FormatTimeLeft(171), "2:51");
    EXPECT_EQ(FormatTimeLeft(0), "0:00");
    EXPECT_EQ(FormatTimeLeft(59), "0:59");
    EXPECT_EQ(FormatTimeLeft(3723), "1:02:03");
    EXPECT_EQ(ProgressText(TransferPhase::Writing, 10752, 25600, 171),
              "Writing 42 % \xE2\x80\x93 2:51 left");
    EXPECT_EQ(ProgressText(TransferPhase::Verifying, 4864, 25600, 15),
              "Verifying 19 % \xE2\x80\x93 0:15 left");
    EXPECT_EQ(ProgressText(TransferPhase::Writing, 10752, 25600, std::nullopt), "Writing 42 %");
    EXPECT_EQ(ProgressText(TransferPhase::Writing, 25600, 25600, 0),
              "Writing 100 % \xE2\x80\x93 0:00 left");
}

TEST(TimeLeftTest, PercentRoundsAsTheUploadLineDoes) {
    // Half to even, never above 100: 2816 of 25600 is 11.00 % on the status line, not 10.
    const struct {
        long done, total, percent;
    } cases[] = {{64, 25600, 0}, {128, 25600, 0}, {192, 25600, 1}, {2816, 25600, 11},
                 {2790, 25600, 11}, {25664, 25600, 100}, {-5, 100, 0}, {5, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PercentDone(c.done, c.total), c.percent) << c.done << " of " << c.total;
    }
}
