// What the demo's cradle window does to the simulated cradle, and the state line it shows.

#include "window/CradleControls.h"

#include "base/VirtualClock.h"
#include "sim/SimCradle.h"

#include <gtest/gtest.h>

TEST(CradleControls, EachFaultIsArmedAndNamedInTheStateLine) {
    struct Case {
        cradle::Fault fault;
        int count;
        const char* event;
    };
    const std::string call = DriverCallName(kDriverCalls[0]);
    const Case cases[] = {
        {cradle::Fault::Drop, 2, "Armed: drop the next answers (2)."},
        {cradle::Fault::Delay, 1, "Armed: delay the next answers (1)."},
        {cradle::Fault::Garble, 3, "Armed: garble the next answers (3)."},
        {cradle::Fault::Truncate, 4, "Armed: truncate the next answers (4)."},
        {cradle::Fault::UnplugAfterFrames, 5, "Armed: unplug after the next 5 frame(s)."},
        // Counts outside the list's range are brought into it.
        {cradle::Fault::Drop, 0, "Armed: drop the next answers (1)."},
        {cradle::Fault::Drop, 5000, "Armed: drop the next answers (1000)."},
    };
    for (const Case& c : cases) {
        VirtualClock clock;
        SimCradle cradle(clock);
        cradle::FaultRequest request;
        request.fault = c.fault;
        request.count = c.count;
        EXPECT_EQ(cradle::Arm(cradle, request), c.event);
    }
    VirtualClock clock;
    SimCradle cradle(clock);
    cradle::FaultRequest failCall;
    failCall.fault = cradle::Fault::FailCall;
    failCall.count = 2;
    EXPECT_EQ(cradle::Arm(cradle, failCall), "Armed: " + call + " fails the next 2 time(s).");
}

TEST(CradleControls, PutInPlugAndTheStateLine) {
    VirtualClock clock;
    SimCradle cradle(clock);
    EXPECT_EQ(cradle::PutIn(cradle, "healthy", 46188.0), "In the cradle: healthy.");
    EXPECT_EQ(cradle::PutIn(cradle, "no-such", 46188.0), "Unknown scenario: no-such.");
    EXPECT_EQ(cradle::kStateLine(cradle, "Ready."), "Ready.  [plugged in]");
    EXPECT_EQ(cradle::SetPlugged(cradle, false), "Interface unplugged.");
    EXPECT_FALSE(cradle.plugged());
    EXPECT_EQ(cradle::kStateLine(cradle, "Ready."), "Ready.  [unplugged]");
}
