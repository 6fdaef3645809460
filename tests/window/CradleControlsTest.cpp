// What the demo's cradle window does to the simulated cradle, and the state line it shows.

#include "window/CradleControls.h"

#include "base/VirtualClock.h"
#include "sim/SimCradle.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(CradleControls, EachFaultIsArmedAndNamedInTheStateLine) {
    struct Case {
        cradle::Fault fault;
        int count;
        const char* event;
    };
    const std::string call = cradle::CallInPlainWords(kDriverCalls[0]);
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

TEST(CradleControls, EveryDriverCallHasItsOwnPlainName) {
    std::set<std::string> names;
    for (DriverCall call : kDriverCalls) {
        const std::string name = cradle::CallInPlainWords(call);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find("FT_"), std::string::npos) << name;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    EXPECT_EQ(std::string(cradle::CallInPlainWords(DriverCall::Open)), "Open device");
}
