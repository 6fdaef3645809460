// The driver calls the link can do without: the reload and rescan of recovery, the latency
// timer, the write time-out and the product IDs announced before listing. Where the driver has
// them they are used; "not supported" is taken silently, any other refusal is noted once a run.
#include "LinkFixture.h"

#include "backends/LogCapture.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"

namespace {

constexpr double kToday = 46188.4166667;

// The link with an error log, on the scripted driver or the simulated cradle.
template <typename Driver>
struct LoggedLink {
    template <typename... Args>
    explicit LoggedLink(Args&&... args)
        : panel(capture.clock), driver(capture.clock, std::forward<Args>(args)...),
          link(driver, capture.clock, panel, buffers, ft::DEFAULT_PRODUCT_ID_BASE, &capture.log) {}

    LogCapture capture;
    FakePanel panel;
    Driver driver;
    FrameBuffers buffers;
    D2XX link;
};

struct SimLink : LoggedLink<SimCradle> {
    SimLink() { EXPECT_TRUE(LoadScenario(driver, "healthy", kToday)); }
};

TEST(OptionalCalls, AnOpenedPortGetsAShortLatencyTimerAndAWriteTimeout) {
    SimLink rig;
    ASSERT_TRUE(rig.link.OpenInterface());
    EXPECT_EQ(rig.driver.latencyTimerMs(), 2);
    EXPECT_EQ(rig.driver.portState(0).writeTimeoutMs, 2000u);
    EXPECT_EQ(rig.driver.portState(0).readTimeoutMs, 1000u);
    EXPECT_TRUE(rig.capture.errors().empty());
}

TEST(OptionalCalls, ARefusalIsNotedOnceARunAndThePortStillOpens) {
    struct Case {
        DriverCall call;
        FT_STATUS status;
        std::size_t entries;
    };
    for (const Case& c : {Case{DriverCall::SetLatencyTimer, ft::IO_ERROR, 1},
                          Case{DriverCall::SetTimeouts, ft::INVALID_PARAMETER, 1},
                          Case{DriverCall::SetLatencyTimer, ft::NOT_SUPPORTED, 0},
                          Case{DriverCall::SetVIDPID, ft::NOT_SUPPORTED, 0},
                          Case{DriverCall::SetVIDPID, ft::OTHER_ERROR, 1}}) {
        SCOPED_TRACE(std::string(DriverCallName(c.call)) + " " + std::to_string(c.status));
        LoggedLink<ScriptedDriver> rig;
        rig.driver.failCall(c.call, 100, c.status);
        for (int run = 0; run < 3; ++run) {
            ASSERT_TRUE(rig.link.OpenInterface());
            rig.link.CloseAll();
        }
        const std::vector<std::string> errors = rig.capture.errors();
        ASSERT_EQ(errors.size(), c.entries);
        if (c.entries > 0) {
            EXPECT_EQ(errors[0], std::string(DriverCallName(c.call)) + " was refused with status " +
                                     std::to_string(c.status) +
                                     "; the interface is used without it.");
        }
    }
}

TEST(OptionalCalls, TheCradlesProductIdsAreAnnouncedOnceBeforeTheFirstListing) {
    LoggedLink<ScriptedDriver> rig;
    ASSERT_TRUE(rig.link.OpenInterface());
    ASSERT_TRUE(rig.link.OpenInterface());
    // The library knows 0x6001 by itself; the other seven of the block are announced.
    ASSERT_EQ(rig.driver.vidPids.size(), 7u);
    EXPECT_EQ(rig.driver.vidPids.front(), std::make_pair(0x0403u, 0x6002u));
    EXPECT_EQ(rig.driver.vidPids.back(), std::make_pair(0x0403u, 0x6008u));
    EXPECT_EQ(rig.driver.calls.front(), DriverCall::SetVIDPID);

    // A driver without the call is asked once, and not for the other IDs.
    LoggedLink<ScriptedDriver> without;
    without.driver.failCall(DriverCall::SetVIDPID, 100, ft::NOT_SUPPORTED);
    ASSERT_TRUE(without.link.OpenInterface());
    ASSERT_TRUE(without.link.OpenInterface());
    EXPECT_EQ(without.driver.count(DriverCall::SetVIDPID), 1);
}

TEST(OptionalCalls, ADriverThatCannotReloadIsNotAskedForTheOtherIds) {
    for (DriverCall missing : {DriverCall::Reload, DriverCall::Rescan}) {
        SCOPED_TRACE(DriverCallName(missing));
        LinkRig rig;
        rig.driver.failCall(missing, 100, ft::NOT_SUPPORTED);
        EXPECT_FALSE(rig.link.ReloadDriver());
        EXPECT_EQ(rig.driver.count(missing), 1);
        EXPECT_EQ(rig.driver.count(DriverCall::ListDevicesCount), 0);
        for (bool open : rig.link.PortOpen) EXPECT_FALSE(open);
    }
}

TEST(OptionalCalls, RecoveryWaitsForTheCradleToComeBackAfterTheReload) {
    SimLink rig;
    rig.driver.setReenumerationDelay(1.5);
    // The first open after the listing fails, so the recovery reloads the driver.
    rig.driver.failCall(DriverCall::Open, 1);
    const double start = rig.capture.clock.now();

    ASSERT_TRUE(rig.link.RecoverInterface());

    EXPECT_EQ(rig.driver.callCount(DriverCall::Reload), 1);
    EXPECT_EQ(rig.driver.callCount(DriverCall::Rescan), 1);
    EXPECT_TRUE(rig.driver.portState(0).open);
    EXPECT_GE(rig.capture.clock.now() - start, 1.5);
    // The recovery's listing and the discovery's; then every 0.25 s until the cradle was back
    // after 1.5 s (7 listings); then the discovery that opened it.
    EXPECT_EQ(rig.driver.callCount(DriverCall::ListDevicesCount), 2 + 7 + 1);
    EXPECT_TRUE(rig.panel.messages.empty());
}

TEST(OptionalCalls, RecoveryGivesUpWhenTheCradleStaysAwayLongerThanTheWait) {
    SimLink rig;
    rig.driver.setReenumerationDelay(6.0);
    rig.driver.failCall(DriverCall::Open, 1);

    EXPECT_FALSE(rig.link.RecoverInterface());

    // Every ID of the block was reloaded, each followed by 5 s of listings.
    EXPECT_EQ(rig.driver.callCount(DriverCall::Reload), 8);
    ASSERT_EQ(rig.panel.messages.size(), 1u);
    EXPECT_EQ(rig.panel.messages[0].title, "USB Port Error");
}

}  // namespace
