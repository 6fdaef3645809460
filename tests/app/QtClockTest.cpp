// The window's clock: waits run Qt's event loop.

#include "app/QtClock.h"
#include "base/Delay.h"

#include <QTimer>

#include <gtest/gtest.h>

TEST(QtClock, DelayDeliversEventsAndLastsAtLeastTheTimeAsked) {
    QtClock clock;
    bool fired = false;
    QTimer::singleShot(5, [&] { fired = true; });

    const double start = clock.now();
    Delay(clock, 0.05f);

    EXPECT_TRUE(fired);
    EXPECT_GE(clock.now() - start, 0.05);
}

TEST(QtClock, ZeroOrNegativeWaitOnlyRunsPendingEvents) {
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    RunQtEventsFor(-1.0);
    EXPECT_TRUE(fired);
}
