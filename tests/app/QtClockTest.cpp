// The window's clock: waits run Qt's event loop.

#include "app/QtClock.h"
#include "base/Delay.h"
#include "base/SteadyClock.h"

#include <QCoreApplication>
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

// A wait is one stay in the event loop however many events arrive meanwhile, and once the
// application has been told to quit (its event loops then return at once) the wait still lasts
// as long as asked without going round Delay's loop again and again.
TEST(QtClock, AWaitIsOneStayInTheEventLoopAlsoWhenTheApplicationIsQuitting) {
    int pumps = 0;
    SteadyClock clock;
    clock.setPumpHook([&pumps](double maxSeconds) {
        ++pumps;
        RunQtEventsFor(maxSeconds);
    });
    QTimer busy;  // events all through the wait
    busy.start(1);

    for (bool quitting : {false, true}) {
        if (quitting) QCoreApplication::exit(0);
        pumps = 0;
        const double start = clock.now();
        Delay(clock, 0.1f);
        EXPECT_GE(clock.now() - start, 0.1) << quitting;
        EXPECT_LE(pumps, 2) << quitting;
    }

    // The next tests want a running application again: enter and leave its loop once.
    busy.stop();
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}
