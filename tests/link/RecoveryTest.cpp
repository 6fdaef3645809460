#include "LinkFixture.h"

namespace {

const std::vector<std::uint8_t> kFrame = {0xFF, 0x21, 0x5A, 0x04, 0x00};

TEST_F(LinkFixture, WriteOnAClosedSlotRecoversAndSucceedsOnTheSecondAttempt) {
    ASSERT_TRUE(openPort());
    link.CloseAll();
    link.NoDeviceMsgShown = true;
    setFrame(kFrame);

    EXPECT_TRUE(link.WriteFrame(0, WriteOptions().purgingEcho()));

    // The purge of the first attempt gave up after 2 s; the recovery reopened the device.
    ASSERT_EQ(driver.writes.size(), 1u);
    EXPECT_GT(driver.writes[0].time, 2.0);
    EXPECT_EQ(driver.writes[0].bytes, kFrame);
    EXPECT_TRUE(link.PortOpen[0]);
    EXPECT_FALSE(link.NoDeviceMsgShown);
    EXPECT_TRUE(panel.messages.empty());
    EXPECT_EQ(driver.count(DriverCall::Reload), 0);
}

TEST_F(LinkFixture, WriteRecoversOnceOnlyThenFails) {
    ASSERT_TRUE(openPort());
    setFrame(kFrame);
    driver.failCall(DriverCall::Write, 2);

    EXPECT_FALSE(link.WriteFrame(0, WriteOptions().purgingEcho()));

    EXPECT_EQ(driver.count(DriverCall::Write), 2);
    EXPECT_EQ(driver.count(DriverCall::ListDevicesCount), 2);  // recovery's listing and the reopen's
}

TEST_F(LinkFixture, WriteStopsWhenRecoveryFails) {
    ASSERT_TRUE(openPort());
    setFrame(kFrame);
    driver.failCall(DriverCall::Write, 1);
    driver.devices.clear();

    EXPECT_FALSE(link.WriteFrame(0, WriteOptions().purgingEcho()));

    EXPECT_EQ(driver.count(DriverCall::Write), 1);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{linktext::kNoDevice}));
}

TEST_F(LinkFixture, RecoveryWithAFailingListingReportsACorruptDriver) {
    ASSERT_TRUE(openPort());
    link.FtStatus = 77;
    driver.failCall(DriverCall::ListDevicesCount, 1);

    EXPECT_FALSE(link.RecoverInterface());

    ASSERT_EQ(panel.messages.size(), 1u);
    EXPECT_EQ(panel.messages[0].text, linktext::kDriverCorrupt);
    EXPECT_EQ(panel.messages[0].title, linktext::kDriverCorruptTitle);
    EXPECT_EQ(panel.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(link.FtStatus, 77);  // the listing's status stays local
}

TEST_F(LinkFixture, RecoveryWithoutDevicesClosesEverySlot) {
    ASSERT_TRUE(openPort());
    driver.devices.clear();

    EXPECT_FALSE(link.RecoverInterface());
    EXPECT_FALSE(link.RecoverInterface());

    EXPECT_EQ(messageTexts(), (std::vector<std::string>{linktext::kNoDevice}));
    EXPECT_EQ(link.DeviceCount, 0);
    for (bool open : link.PortOpen) EXPECT_FALSE(open);
}

TEST_F(LinkFixture, RecoveryReloadsTheDriverWhenTheOpenFails) {
    driver.failCall(DriverCall::Open, 1);

    EXPECT_TRUE(link.RecoverInterface());

    EXPECT_EQ(driver.count(DriverCall::Reload), 1);
    EXPECT_EQ(driver.count(DriverCall::Open), 2);
    EXPECT_TRUE(link.PortOpen[0]);
    EXPECT_TRUE(panel.messages.empty());
    EXPECT_FALSE(panel.busy);
}

TEST_F(LinkFixture, RecoveryThatCannotOpenShowsThePortErrorOnce) {
    driver.failCall(DriverCall::Open, 10);

    EXPECT_FALSE(link.RecoverInterface());

    EXPECT_EQ(driver.count(DriverCall::Open), 2);
    ASSERT_EQ(panel.messages.size(), 1u);
    EXPECT_EQ(panel.messages[0].text, linktext::kPortNotResponding);
    EXPECT_EQ(panel.messages[0].title, linktext::kPortNotRespondingTitle);
    EXPECT_EQ(panel.messages[0].icon, MsgIcon::Critical);
}

TEST_F(LinkFixture, RecoveryWithoutAReloadShowsThePortError) {
    driver.failCall(DriverCall::Open, 10);
    driver.failCall(DriverCall::Reload, 8);

    EXPECT_FALSE(link.RecoverInterface());

    EXPECT_EQ(driver.count(DriverCall::Open), 1);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{linktext::kPortNotResponding}));
}

TEST_F(LinkFixture, ReloadTriesTheEightProductIdsInOrder) {
    ASSERT_TRUE(openPort());
    driver.failCall(DriverCall::Reload, 8);

    EXPECT_FALSE(link.ReloadDriver());

    ASSERT_EQ(driver.reloads.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(driver.reloads[i].first, 0x0403);
        EXPECT_EQ(driver.reloads[i].second, ft::DEFAULT_PRODUCT_ID_BASE + i);
    }
    EXPECT_EQ(link.DeviceCount, 0);
    for (bool open : link.PortOpen) EXPECT_FALSE(open);
}

TEST(ReloadDriver, StopsAtTheFirstIdAfterWhichADeviceIsListed) {
    struct Case {
        DriverCall failing;
        int failures;
        std::size_t reloads;
    };
    // A listing that fails while the devices are enumerated again is repeated for 5 s (21
    // listings, 0.25 s apart) before the next ID is tried.
    for (const Case& c : {Case{DriverCall::Reload, 3, 4}, Case{DriverCall::Rescan, 2, 3},
                          Case{DriverCall::ListDevicesCount, 1, 1},
                          Case{DriverCall::ListDevicesCount, 21, 2},
                          Case{DriverCall::ListDevicesByIndex, 5, 6}, Case{DriverCall::Reload, 0, 1}}) {
        SCOPED_TRACE(std::string(DriverCallName(c.failing)) + " x" + std::to_string(c.failures));
        LinkRig rig;
        rig.driver.devices = {"VANTO A", "VANTO B"};
        rig.driver.failCall(c.failing, c.failures);

        EXPECT_TRUE(rig.link.ReloadDriver());

        EXPECT_EQ(rig.driver.reloads.size(), c.reloads);
        EXPECT_EQ(rig.link.DeviceCount, 2);
    }
}

TEST(ReloadDriver, AnEmptyListingTriesTheNextId) {
    LinkRig rig;
    rig.driver.listedCount = 0;
    EXPECT_FALSE(rig.link.ReloadDriver());
    EXPECT_EQ(rig.driver.reloads.size(), 8u);
    EXPECT_EQ(rig.driver.count(DriverCall::ListDevicesByIndex), 0);
}

TEST(ReloadDriver, ABlockNearTheTopOfTheIdRangeEndsAtTheLargestId) {
    VirtualClock clock;
    FakePanel panel(clock);
    ScriptedDriver driver(clock);
    FrameBuffers buffers;
    D2XX link(driver, clock, panel, buffers, 0xFFFC);
    driver.failCall(DriverCall::Reload, 8);

    EXPECT_FALSE(link.ReloadDriver());

    ASSERT_EQ(driver.reloads.size(), 4u);
    EXPECT_EQ(driver.reloads.back().second, 0xFFFF);
}

}  // namespace
