#include "platform/FineTimer.h"

#include "base/Delay.h"
#include "base/SteadyClock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The link's shortest waits, 2 ms polls, keep their length while the timer is fine: on a
// system that wakes sleepers only on a 15.6 ms tick each would last a whole tick. The mean of
// many waits is compared, with room for a loaded machine.
TEST(FineTimerTest, ShortWaitsKeepTheirLength) {
    FineTimer fine;
    SteadyClock clock;
    constexpr int kWaits = 40;
    constexpr float kWait = 0.002f;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kWaits; ++i) Delay(clock, kWait);
    const double mean =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kWaits;
    EXPECT_GE(mean, kWait);
    EXPECT_LT(mean, 0.008) << "a 2 ms wait lasted " << mean * 1000 << " ms on average";
}

}  // namespace
