// The cradle as a driver: listing, handles, modem lines, unplugging, forced failures, record.
#include "SimRig.h"

#include <cstring>

using namespace frames;

namespace {

std::string kDescription(SimCradle& cradle, std::uint32_t index, FT_STATUS* status = nullptr) {
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    const FT_STATUS s = cradle.FT_ListDevicesByIndex(index, buffer);
    if (status) *status = s;
    return s == ft::OK ? std::string(buffer) : std::string();
}

TEST(CradleDriver, ListsTheScenarioDevices) {
    struct Case {
        const char* scenario;
        std::uint32_t count;
    };
    for (const Case& c : {Case{"healthy", 1}, Case{"no-interface", 0}, Case{"two-interfaces", 2}}) {
        SCOPED_TRACE(c.scenario);
        SimRig rig(c.scenario);
        std::uint32_t count = 99;
        EXPECT_EQ(rig.cradle.FT_ListDevicesCount(count), ft::OK);
        EXPECT_EQ(count, c.count);
        FT_STATUS status;
        kDescription(rig.cradle, c.count, &status);
        EXPECT_EQ(status, ft::DEVICE_NOT_FOUND);
        FT_HANDLE h = nullptr;
        EXPECT_EQ(rig.cradle.FT_Open(static_cast<int>(c.count), h), ft::DEVICE_NOT_FOUND);
    }
    SimRig radio("two-interfaces");
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::string d = kDescription(radio.cradle, i);
        EXPECT_NE(d.find("CALDRIX"), std::string::npos);
        EXPECT_NE(d.find("VTRX"), std::string::npos);
    }
    SimRig single;
    EXPECT_EQ(kDescription(single.cradle, 0).find("CALDRIX"), std::string::npos);
}

TEST(CradleDriver, HandlesAreDistinctAndDieWhenClosed) {
    SimRig rig;
    FT_HANDLE a = nullptr, b = nullptr;
    ASSERT_EQ(rig.cradle.FT_Open(0, a), ft::OK);
    ASSERT_EQ(rig.cradle.FT_Open(0, b), ft::OK);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    std::uint32_t lines = 0;
    EXPECT_EQ(rig.cradle.FT_GetModemStatus(a, lines), ft::OK);
    EXPECT_EQ(lines & (ft::MODEM_CTS | ft::MODEM_DSR), ft::MODEM_CTS | ft::MODEM_DSR);

    EXPECT_EQ(rig.cradle.FT_Close(a), ft::OK);
    EXPECT_EQ(rig.cradle.FT_GetModemStatus(a, lines), ft::INVALID_HANDLE);
    EXPECT_EQ(rig.cradle.FT_Close(a), ft::INVALID_HANDLE);
    int unknown = 0;
    EXPECT_EQ(rig.cradle.FT_SetDtr(&unknown), ft::INVALID_HANDLE);
    EXPECT_EQ(rig.cradle.FT_Close(b), ft::OK);
    EXPECT_EQ(rig.cradle.openHandles(), 0);
}

TEST(CradleDriver, ControlLinesAndSettingsAreKept) {
    SimRig rig;
    rig.open();
    SimCradle::PortState port = rig.cradle.portState(0);
    EXPECT_TRUE(port.open);
    EXPECT_EQ(port.baud, 14400u);
    EXPECT_TRUE(port.dtr);
    EXPECT_TRUE(port.rts);
    EXPECT_EQ(rig.cradle.FT_ClrDtr(rig.handle), ft::OK);
    EXPECT_EQ(rig.cradle.FT_ClrRts(rig.handle), ft::OK);
    port = rig.cradle.portState(0);
    EXPECT_FALSE(port.dtr);
    EXPECT_FALSE(port.rts);
}

TEST(CradleDriver, UnpluggedCradleFailsEveryCallUntilReopened) {
    SimRig rig;
    rig.open();
    rig.cradle.setPlugged(false);

    std::uint32_t count = 5, n = 0;
    EXPECT_EQ(rig.cradle.FT_ListDevicesCount(count), ft::OK);
    EXPECT_EQ(count, 0u);
    FT_HANDLE other = nullptr;
    EXPECT_EQ(rig.cradle.FT_Open(0, other), ft::DEVICE_NOT_FOUND);
    EXPECT_EQ(rig.cradle.FT_GetQueueStatus(rig.handle, n), ft::IO_ERROR);
    EXPECT_EQ(rig.cradle.FT_GetModemStatus(rig.handle, n), ft::IO_ERROR);
    EXPECT_EQ(rig.cradle.FT_Purge(rig.handle, ft::PURGE_RX), ft::IO_ERROR);
    std::uint32_t written = 7;
    const Bytes frame = Read(0, 2);
    EXPECT_EQ(rig.cradle.FT_Write(rig.handle, frame.data(), 8, written), ft::IO_ERROR);
    EXPECT_EQ(written, 0u);

    // Plugged back in: the old handle stays dead; once the system has enumerated the cradle
    // (1.5 s) it is listed again and a new open works.
    rig.cradle.setPlugged(true);
    EXPECT_EQ(rig.cradle.FT_GetModemStatus(rig.handle, n), ft::IO_ERROR);
    EXPECT_EQ(rig.cradle.FT_Close(rig.handle), ft::OK);
    EXPECT_EQ(rig.cradle.FT_ListDevicesCount(count), ft::OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(rig.cradle.FT_Open(0, other), ft::DEVICE_NOT_FOUND);
    rig.clock.advance(1.5);
    rig.open();
    rig.write(Read(0, 2));
    EXPECT_EQ(rig.collect(1.0).size(), 8u + 2u + 4u);
}

TEST(CradleDriver, AfterAReloadOrRescanTheDevicesAreAwayWhileTheSystemEnumeratesThem) {
    for (const bool reload : {true, false}) {
        SCOPED_TRACE(reload ? "FT_Reload" : "FT_Rescan");
        SimRig rig("two-interfaces");
        rig.cradle.setReenumerationDelay(2.0);
        rig.open();
        EXPECT_EQ(reload ? rig.cradle.FT_Reload(ft::VENDOR_ID, ft::DEFAULT_PRODUCT_ID_BASE)
                         : rig.cradle.FT_Rescan(),
                  ft::OK);
        std::uint32_t count = 9;
        EXPECT_EQ(rig.cradle.FT_ListDevicesCount(count), ft::OK);
        EXPECT_EQ(count, 0u);
        char description[256];
        EXPECT_EQ(rig.cradle.FT_ListDevicesByIndex(0, description), ft::DEVICE_NOT_FOUND);
        // A reload lets go of the open handles; a rescan keeps them.
        std::uint32_t modem = 0;
        EXPECT_EQ(rig.cradle.FT_GetModemStatus(rig.handle, modem), reload ? ft::IO_ERROR : ft::OK);

        rig.clock.advance(1.99);
        EXPECT_EQ(rig.cradle.FT_ListDevicesCount(count), ft::OK);
        EXPECT_EQ(count, 0u);
        rig.clock.advance(0.01);
        EXPECT_EQ(rig.cradle.FT_ListDevicesCount(count), ft::OK);
        EXPECT_EQ(count, 2u);
    }
}

TEST(CradleDriver, KeepsTheLatencyTimerAndTimeoutsUntilTheNextOpen) {
    SimRig rig;
    rig.open();
    EXPECT_EQ(rig.cradle.latencyTimerMs(), 16);  // the chip's default
    EXPECT_EQ(rig.cradle.FT_SetLatencyTimer(rig.handle, 2), ft::OK);
    EXPECT_EQ(rig.cradle.FT_SetTimeouts(rig.handle, 100, 300), ft::OK);
    EXPECT_EQ(rig.cradle.latencyTimerMs(), 2);
    EXPECT_EQ(rig.cradle.portState(0).writeTimeoutMs, 300u);
    EXPECT_EQ(rig.cradle.FT_SetLatencyTimer(rig.handle, 0), ft::INVALID_PARAMETER);
    EXPECT_EQ(rig.cradle.FT_SetVIDPID(ft::VENDOR_ID, 0x6002), ft::NOT_SUPPORTED);
    EXPECT_EQ(rig.cradle.FT_Close(rig.handle), ft::OK);
    rig.open();
    EXPECT_EQ(rig.cradle.latencyTimerMs(), 16);
}

TEST(CradleDriver, NamedCallFailsTheNextTimesThenWorks) {
    SimRig rig;
    rig.open();
    rig.cradle.failCall(DriverCall::GetQueueStatus, 2, ft::IO_ERROR);
    rig.cradle.failCall(DriverCall::ListDevicesCount, 1, ft::OTHER_ERROR);
    std::uint32_t n = 0;
    EXPECT_EQ(rig.cradle.FT_GetQueueStatus(rig.handle, n), ft::IO_ERROR);
    EXPECT_EQ(rig.cradle.FT_GetQueueStatus(rig.handle, n), ft::IO_ERROR);
    EXPECT_EQ(rig.cradle.FT_GetQueueStatus(rig.handle, n), ft::OK);
    EXPECT_EQ(rig.cradle.FT_ListDevicesCount(n), ft::OTHER_ERROR);
    EXPECT_EQ(rig.cradle.FT_ListDevicesCount(n), ft::OK);
    EXPECT_EQ(rig.cradle.callCount(DriverCall::GetQueueStatus), 3);
    EXPECT_EQ(rig.cradle.callCount(DriverCall::ListDevicesCount), 2);

    rig.cradle.failCall(DriverCall::Write, 1);
    std::uint32_t written = 9;
    const Bytes frame = Read(0, 2);
    EXPECT_EQ(rig.cradle.FT_Write(rig.handle, frame.data(), 8, written), ft::IO_ERROR);
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(rig.collect(1.0).empty());
}

TEST(CradleDriver, RecordsEveryWriteWithItsTime) {
    SimRig rig;
    rig.open();
    rig.cradle.clearRecord();
    rig.clock.advance(0.5);
    rig.write({0xFF});
    rig.clock.advance(0.02);
    rig.write(Read(0, 2, kAlt));
    ASSERT_EQ(rig.cradle.writes().size(), 2u);
    EXPECT_DOUBLE_EQ(rig.cradle.writes()[0].time, 0.5);
    EXPECT_EQ(rig.cradle.writes()[0].bytes, Bytes{0xFF});
    EXPECT_NEAR(rig.cradle.writes()[1].time, 0.52, 1e-6);
    EXPECT_EQ(rig.cradle.writes()[1].bytes, Read(0, 2, kAlt));
    EXPECT_EQ(rig.cradle.callCount(DriverCall::Write), 2);
}

TEST(CradleDriver, UnplugsRightAfterTheCountedFrame) {
    SimRig rig;
    rig.open();
    rig.cradle.unplugAfterFrames(2);
    EXPECT_EQ(rig.transact(Read(0, 2)).size(), 4u);
    EXPECT_EQ(rig.write(Read(0, 2)), ft::OK);
    rig.clock.advance(0.1);
    EXPECT_FALSE(rig.cradle.plugged());
    std::uint32_t n = 0;
    EXPECT_EQ(rig.cradle.FT_GetQueueStatus(rig.handle, n), ft::IO_ERROR);
}

TEST(CradleDriver, OtherListedDevicesOpenButNothingAnswers) {
    SimRig rig("healthy");
    rig.cradle.setDevices({"USB Serial Port", "VANTO USB Interface"}, 1);
    rig.open(0);
    rig.write(Read(0, 2));
    EXPECT_TRUE(rig.collect(1.0).empty());
    rig.open(1);
    rig.write(Read(0, 2));
    EXPECT_EQ(rig.collect(1.0).size(), 14u);
}

}  // namespace
