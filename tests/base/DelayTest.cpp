#include "base/Delay.h"
#include "base/VirtualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

TEST(Delay, WaitsAtLeastTheTimeAskedAndNoLongerOnTheVirtualClock) {
    for (float seconds : {0.02f, 0.03f, 0.25f, 1.0f, 2.0f, 5.0f, 10.0f}) {
        VirtualClock clock;
        clock.advance(123.456);
        const double start = clock.now();
        Delay(clock, seconds);
        const double waited = clock.now() - start;
        EXPECT_GE(waited, static_cast<double>(seconds)) << seconds;
        EXPECT_LT(waited, static_cast<double>(seconds) + 2e-6) << seconds;
    }
}

TEST(Delay, NothingToWaitForReturnsAtOnce) {
    for (float seconds : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        VirtualClock clock;
        Delay(clock, seconds);
        EXPECT_EQ(clock.nowMicros(), 0) << seconds;
    }
}

TEST(Delay, AWaitLongerThanTenSecondsEndsAfterTen) {
    VirtualClock clock;
    Delay(clock, 30.0f);
    EXPECT_DOUBLE_EQ(clock.now(), 10.0);
}

TEST(Delay, EventsFallingDueDuringTheWaitRunAtTheirTime) {
    VirtualClock clock;
    std::vector<double> ranAt;
    clock.schedule(0.3, [&] { ranAt.push_back(clock.now()); });
    clock.schedule(0.7, [&] { ranAt.push_back(clock.now()); });
    clock.schedule(1.5, [&] { ranAt.push_back(clock.now()); });
    Delay(clock, 1.0f);
    ASSERT_EQ(ranAt.size(), 2u);
    EXPECT_DOUBLE_EQ(ranAt[0], 0.3);
    EXPECT_DOUBLE_EQ(ranAt[1], 0.7);
    EXPECT_GE(clock.now(), 1.0);
    EXPECT_EQ(clock.pending(), 1u);
}

// A clock whose pumps move time in small steps, with one jump of the time of day after a
// given number of pumps, and optionally an oversleep on every pump.
class JumpingClock : public Clock {
public:
    JumpingClock(int jumpAfterPumps, double jump, double longestStep = 0.1, double oversleep = 0.0)
        : jumpAfter_(jumpAfterPumps), jump_(jump), longestStep_(longestStep), oversleep_(oversleep) {}

    double now() override { return t_; }
    void pump(double maxSeconds) override {
        const double step = std::min(maxSeconds, longestStep_) + oversleep_;
        t_ += step;
        waited_ += step;
        if (++pumps_ == jumpAfter_) {
            t_ += jump_;
            waitedAtJump_ = waited_;
        }
    }

    double t_ = 86000.0;
    double waited_ = 0.0;  // real time that passed, jumps left out
    double waitedAtJump_ = -1.0;

private:
    int pumps_ = 0;
    int jumpAfter_;
    double jump_;
    double longestStep_;
    double oversleep_;
};

TEST(Delay, AClockJumpOfMoreThanTenSecondsStartsTheWaitOver) {
    struct Case {
        const char* what;
        double jump;
    };
    const Case cases[] = {
        {"midnight wrap of the time of day", -86399.0},
        {"clock set back", -3600.0},
        {"clock set forward", 3600.0},
        {"just over the limit", 10.5},
    };
    for (const Case& c : cases) {
        JumpingClock clock(5, c.jump);  // jumps after 0.5 s of a 2 s wait
        Delay(clock, 2.0f);
        ASSERT_NEAR(clock.waitedAtJump_, 0.5, 1e-9) << c.what;
        // Started over at the jump: the whole wait follows it, nothing is cut short.
        EXPECT_GE(clock.waited_ - clock.waitedAtJump_, 2.0 - 1e-9) << c.what;
        EXPECT_LE(clock.waited_, 2.5 + 1e-9) << c.what;
    }
}

TEST(Delay, AForwardStepOfAtMostTenSecondsCountsAsTimeWaited) {
    JumpingClock clock(5, 5.0);
    Delay(clock, 2.0f);
    EXPECT_NEAR(clock.waited_, 0.5, 1e-9);
}

TEST(Delay, APumpThatOversleepsDoesNotLookLikeAJump) {
    // A ten-second wait served by one pump that overshoots a little must end, not start over.
    JumpingClock clock(-1, 0.0, 100.0, 0.05);
    Delay(clock, 10.0f);
    EXPECT_NEAR(clock.waited_, 10.05, 1e-9);
}

// An event that breaks down while the wait lets it run ends the wait there; nothing reaches the
// caller.
TEST(Delay, AFailureWhileWaitingEndsTheWaitEarly) {
    VirtualClock clock;
    clock.schedule(0.3, [] { throw std::runtime_error("event broke down"); });
    EXPECT_NO_THROW(Delay(clock, 1.0f));
    EXPECT_NEAR(clock.now(), 0.3, 1e-6);
    EXPECT_EQ(clock.pending(), 0u);
}

}  // namespace
