#include "base/Delay.h"
#include "base/PanelTimer.h"
#include "base/VirtualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The test timer on each kind of source: one the timer is woken by while a tick waits (a
// window's event loop, a virtual clock), and one that is only looked at between ticks (a
// command line without an event loop).
struct TimerRig {
    explicit TimerRig(bool polled) {
        if (polled) {
            auto source = std::make_unique<PolledTimerSource>(clock);
            polledSource = source.get();
            this->source = std::move(source);
        } else {
            source = std::make_unique<VirtualTimerSource>(clock);
        }
        timer = std::make_unique<PanelTimer>(*source);
    }

    // Lets the time run to `due`, where the next tick must fall due.
    void runTo(double due) {
        ASSERT_NEAR(timer->nextDue(), due, 1e-9);
        if (polledSource) {
            clock.advance(due - clock.now());
            polledSource->fireIfDue();
        } else {
            clock.advance(due - clock.now());
        }
    }

    VirtualClock clock;
    std::unique_ptr<TimerSource> source;
    PolledTimerSource* polledSource = nullptr;
    std::unique_ptr<PanelTimer> timer;
};

// Each tick counted from the start of the one before, a new interval restarts the count, and
// ticks that fall due while a tick still runs are not delivered.
TEST(PanelTimer, TicksFallDueAsTheWindowTimersDo) {
    for (bool polled : {false, true}) {
        SCOPED_TRACE(polled ? "polled source" : "virtual source");
        TimerRig rig(polled);
        std::vector<double> tickTimes;
        double tickLength = 0.0;
        int depth = 0, deepest = 0;
        rig.timer->setHandler([&] {
            tickTimes.push_back(rig.clock.now());
            deepest = std::max(deepest, ++depth);
            rig.timer->setInterval(1050);
            if (tickLength > 0) Delay(rig.clock, static_cast<float>(tickLength));
            --depth;
        });

        rig.clock.advance(0.5);
        rig.timer->setInterval(1050);
        rig.timer->setEnabled(true);
        rig.timer->setEnabled(true);  // enabling it again keeps the count
        rig.runTo(1.55);
        tickLength = 1.5;  // this tick runs past the next due time
        rig.runTo(2.6);
        tickLength = 0.0;
        rig.runTo(4.7);  // 2.6 + 2 x 1.05: the tick due at 3.65 was not delivered
        EXPECT_EQ(tickTimes, (std::vector<double>{1.55, 2.6, 4.7}));
        EXPECT_EQ(deepest, 1);

        rig.clock.advance(0.3);
        rig.timer->setInterval(2000);  // restarts the count
        EXPECT_NEAR(rig.timer->nextDue(), 7.0, 1e-9);
        rig.timer->setEnabled(false);
        rig.clock.advance(5.0);
        if (rig.polledSource) rig.polledSource->fireIfDue();
        EXPECT_EQ(tickTimes.size(), 3u);
    }
}

}  // namespace
