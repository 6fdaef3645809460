#include "LinkFixture.h"

#include <functional>
#include <optional>

namespace {

struct ChoiceCase {
    const char* name;
    std::vector<std::string> devices;
    int opened;                       // listing index opened, -1 for none
    std::optional<std::string> text;  // message box shown, if any
};

const std::string kRadio = "CALDRIX VTRX Radio Interface";

TEST(OpenInterfaceChoice, ChoosesTheDeviceByListingAndDescription) {
    const std::vector<ChoiceCase> cases = {
        {"one device, whatever its description", {"Some Other Serial"}, 0, {}},
        {"one device with a blank description", {""}, 0, {}},
        {"two devices: the second", {"VANTO A", "VANTO B"}, 1, {}},
        {"two devices, blank second: the first", {"VANTO A", "   "}, 0, {}},
        {"two devices, empty second: the first", {"VANTO A", ""}, 0, {}},
        {"two devices, radio first: the radio", {kRadio, "VANTO B"}, 0, {}},
        {"three devices with a radio", {"A", kRadio, "C"}, 1, {}},
        {"five devices with a radio last", {"A", "B", "C", "D", kRadio}, 4, {}},
        {"three devices, none radio", {"A", "B", "C"}, -1, linktext::kTooManyWired},
        {"radio test is case-sensitive", {"A", "caldrix vtrx", "C"}, -1, linktext::kTooManyWired},
        {"both words are needed", {"CALDRIX", "VTRX", "C"}, -1, linktext::kTooManyWired},
        {"two radio interfaces", {kRadio, "VANTO", kRadio}, -1, linktext::kTooManyRadio},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        rig.driver.devices = c.devices;

        const bool ok = rig.link.OpenInterface();

        EXPECT_EQ(ok, c.opened >= 0);
        EXPECT_EQ(rig.link.PortOpen[0], c.opened >= 0);
        EXPECT_FALSE(rig.panel.busy);
        for (int i = 0; i < static_cast<int>(c.devices.size()); ++i) {
            EXPECT_EQ(rig.driver.open[static_cast<std::size_t>(i)], i == c.opened) << "device " << i;
        }
        if (c.opened >= 0) {
            EXPECT_EQ(rig.link.FtHandle[0], rig.driver.handleOf(c.opened));
            EXPECT_EQ(rig.link.DeviceDescription[0], c.devices[static_cast<std::size_t>(c.opened)]);
        } else {
            EXPECT_EQ(rig.link.FtHandle[0], nullptr);
            EXPECT_EQ(rig.driver.count(DriverCall::Open), 0);
        }
        if (c.text) {
            ASSERT_EQ(rig.panel.messages.size(), 1u);
            EXPECT_EQ(rig.panel.messages[0].text, *c.text);
            EXPECT_EQ(rig.panel.messages[0].title, linktext::kTooManyTitle);
            EXPECT_EQ(rig.panel.messages[0].icon, MsgIcon::None);
            EXPECT_EQ(rig.panel.messages[0].buttons, MsgButtons::Ok);
        } else {
            EXPECT_TRUE(rig.panel.messages.empty());
        }
    }
}

TEST_F(LinkFixture, OpenSetsTheSerialParametersAndRaisesBothLines) {
    bool busyDuringDiscovery = false;
    clock.schedule(0.01, [this, &busyDuringDiscovery] { busyDuringDiscovery = panel.busy; });

    ASSERT_TRUE(link.OpenInterface());

    EXPECT_TRUE(busyDuringDiscovery);  // the hourglass while the driver is asked
    EXPECT_FALSE(panel.busy);
    EXPECT_EQ(driver.baud, 14400u);
    EXPECT_EQ(driver.dataCharacteristics, (std::array<int, 3>{8, 0, 0}));
    EXPECT_EQ(driver.flowControl, (std::array<int, 3>{0, 0, 0}));
    EXPECT_TRUE(driver.lines["DTR"]);
    EXPECT_TRUE(driver.lines["RTS"]);
    EXPECT_TRUE(link.PortLines[0].DTR);
    EXPECT_TRUE(link.PortLines[0].RTS);
    EXPECT_EQ(link.DeviceCount, 1);
    EXPECT_EQ(link.FtStatus, 0);
}

TEST_F(LinkFixture, NoDeviceMessageIsShownOnceUntilTheFlagIsCleared) {
    driver.devices.clear();

    EXPECT_FALSE(link.OpenInterface());
    EXPECT_FALSE(link.OpenInterface());
    ASSERT_EQ(panel.messages.size(), 1u);
    EXPECT_EQ(panel.messages[0].text, linktext::kNoDevice);
    EXPECT_EQ(panel.messages[0].title, linktext::kNoDeviceTitle);
    EXPECT_EQ(panel.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(panel.messages[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(link.NoDeviceMsgShown);
    EXPECT_FALSE(link.PortOpen[0]);
    EXPECT_FALSE(panel.busy);

    link.NoDeviceMsgShown = false;  // the operator starts Identify Tracer
    EXPECT_FALSE(link.OpenInterface());
    EXPECT_EQ(panel.messages.size(), 2u);
}

TEST_F(LinkFixture, AlreadyOpenSlotKeepsItsHandleWithoutListingAgain) {
    ASSERT_TRUE(openPort());
    FT_HANDLE handle = link.FtHandle[0];
    link.NoDeviceMsgShown = true;
    driver.modemStatus = ft::MODEM_CTS | ft::MODEM_DCD;

    EXPECT_TRUE(link.OpenInterface());

    EXPECT_EQ(link.FtHandle[0], handle);
    EXPECT_FALSE(link.NoDeviceMsgShown);
    EXPECT_EQ(driver.count(DriverCall::ListDevicesByIndex), 0);
    EXPECT_EQ(driver.count(DriverCall::Open), 0);
    EXPECT_EQ(driver.count(DriverCall::Close), 0);
    EXPECT_TRUE(link.PortLines[0].CTS);
    EXPECT_TRUE(link.PortLines[0].DCD);
    EXPECT_FALSE(link.PortLines[0].DSR);
}

TEST_F(LinkFixture, AlreadyOpenSlotWithoutModemStatusIsClosedAndOpenedAgain) {
    ASSERT_TRUE(openPort());
    driver.failCall(DriverCall::GetModemStatus, 1);

    EXPECT_TRUE(link.OpenInterface());

    EXPECT_EQ(driver.count(DriverCall::Close), 1);
    EXPECT_EQ(driver.count(DriverCall::Open), 1);
    EXPECT_TRUE(link.PortOpen[0]);
    EXPECT_TRUE(driver.open[0]);
}

TEST_F(LinkFixture, ModemStatusBitsMapToTheInputLines) {
    ASSERT_TRUE(openPort());
    struct Case {
        std::uint32_t word;
        bool cts, dsr, dcd;
    };
    for (const Case& c : {Case{0xF0, true, true, true}, Case{0x20, false, true, false},
                          Case{0x4F, false, false, false}, Case{0x90, true, false, true}}) {
        driver.modemStatus = c.word;
        ASSERT_TRUE(link.ReadModemStatus(0));
        EXPECT_EQ(link.PortLines[0].CTS, c.cts) << c.word;
        EXPECT_EQ(link.PortLines[0].DSR, c.dsr) << c.word;
        EXPECT_EQ(link.PortLines[0].DCD, c.dcd) << c.word;
    }
}

TEST_F(LinkFixture, FirstListingFailureIsRetriedAfterFourSeconds) {
    driver.devices = {"VANTO A", "VANTO B"};
    driver.failCall(DriverCall::ListDevicesByIndex, 1);

    EXPECT_TRUE(link.OpenInterface());

    EXPECT_GE(clock.now(), 4.0);
    EXPECT_LT(clock.now(), 4.5);
    EXPECT_EQ(driver.count(DriverCall::ListDevicesByIndex), 3);
    EXPECT_EQ(link.DeviceDescription[1], "VANTO B");
    EXPECT_TRUE(driver.open[1]);
}

TEST_F(LinkFixture, FirstListingFailingTwiceEndsDiscoveryWithoutMessage) {
    driver.failCall(DriverCall::ListDevicesByIndex, 2);

    EXPECT_FALSE(link.OpenInterface());

    EXPECT_TRUE(panel.messages.empty());
    EXPECT_EQ(driver.count(DriverCall::Open), 0);
    EXPECT_FALSE(panel.busy);
}

TEST_F(LinkFixture, LaterListingFailureLeavesABlankDescription) {
    driver.devices = {"VANTO A", "VANTO B"};
    driver.failListingOf[1] = 1;

    EXPECT_TRUE(link.OpenInterface());

    // The second description reads blank, so the first device is opened.
    EXPECT_EQ(link.DeviceDescription[1], "");
    EXPECT_TRUE(driver.open[0]);
    EXPECT_FALSE(driver.open[1]);
    EXPECT_LT(clock.now(), 1.0);  // no retry pause for a later index
}

TEST_F(LinkFixture, MoreThanFiveDevicesEndDiscoveryWithoutMessage) {
    driver.devices = {"A", "B", "C", "D", "E", "CALDRIX VTRX"};

    EXPECT_FALSE(link.OpenInterface());

    EXPECT_TRUE(panel.messages.empty());
    EXPECT_EQ(driver.count(DriverCall::ListDevicesByIndex), 0);
    EXPECT_EQ(driver.count(DriverCall::Open), 0);
    EXPECT_EQ(link.DeviceCount, 6);
    EXPECT_FALSE(panel.busy);
}

TEST_F(LinkFixture, FailedOpenLeavesTheSlotClosed) {
    driver.failCall(DriverCall::Open, 1);
    EXPECT_FALSE(link.OpenInterface());
    EXPECT_FALSE(link.PortOpen[0]);
    EXPECT_EQ(link.FtStatus, static_cast<std::int32_t>(ft::IO_ERROR));
    EXPECT_FALSE(panel.busy);
}

TEST(OpenInterfaceSetUp, AFailingSetUpCallClosesTheDevice) {
    const std::vector<std::pair<DriverCall, std::vector<DriverCall>>> cases = {
        {DriverCall::SetBaudRate, {DriverCall::SetDataCharacteristics, DriverCall::SetFlowControl, DriverCall::SetDtr}},
        {DriverCall::SetDataCharacteristics, {DriverCall::SetFlowControl, DriverCall::SetDtr}},
        {DriverCall::SetFlowControl, {DriverCall::SetDtr}},
        {DriverCall::SetDtr, {DriverCall::SetRts}},
        {DriverCall::SetRts, {}},
    };
    for (const auto& [failing, notCalled] : cases) {
        SCOPED_TRACE(DriverCallName(failing));
        LinkRig rig;
        rig.driver.failCall(failing, 1);

        EXPECT_FALSE(rig.link.OpenInterface());

        EXPECT_FALSE(rig.link.PortOpen[0]);
        EXPECT_EQ(rig.link.FtHandle[0], nullptr);
        EXPECT_FALSE(rig.driver.open[0]);
        EXPECT_EQ(rig.driver.count(DriverCall::Close), 1);
        for (DriverCall call : notCalled) EXPECT_EQ(rig.driver.count(call), 0) << DriverCallName(call);
        EXPECT_FALSE(rig.panel.busy);
    }
}

TEST(LinkWaits, DiscoveryAndRecoveryPauseAsLongAsTheirSteps) {
    struct Case {
        const char* name;
        std::function<void(LinkRig&)> script;
        bool recover;   // RecoverInterface instead of OpenInterface
        bool ok;
        double elapsed;  // seconds of virtual time the call takes
    };
    // Discovery: 0.05 s after the count, after each description and after the open, 0.02 s
    // after the control lines, 4 s before listing device 0 again. Recovery: 0.1 s before and
    // after its own count, 0.2 s between a driver reload and the second discovery.
    const std::vector<Case> cases = {
        {"one device", [](LinkRig&) {}, false, true, 0.17},
        {"two devices", [](LinkRig& r) { r.driver.devices = {"A", "B"}; }, false, true, 0.22},
        {"no device", [](LinkRig& r) { r.driver.devices.clear(); }, false, false, 0.05},
        {"open fails", [](LinkRig& r) { r.driver.failCall(DriverCall::Open, 1); }, false, false, 0.15},
        {"device 0 listed again",
         [](LinkRig& r) { r.driver.failCall(DriverCall::ListDevicesByIndex, 1); }, false, true, 4.17},
        {"recovery without devices", [](LinkRig& r) { r.driver.devices.clear(); }, true, false,
         0.2},
        {"recovery with a broken listing",
         [](LinkRig& r) { r.driver.failCall(DriverCall::ListDevicesCount, 1); }, true, false, 0.2},
        {"recovery reopens", [](LinkRig&) {}, true, true, 0.37},
        {"recovery through a driver reload",
         [](LinkRig& r) { r.driver.failCall(DriverCall::Open, 1); }, true, true, 0.72},
        {"recovery that cannot open", [](LinkRig& r) { r.driver.failCall(DriverCall::Open, 2); }, true,
         false, 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        c.script(rig);
        const double start = rig.clock.now();

        EXPECT_EQ(c.recover ? rig.link.RecoverInterface() : rig.link.OpenInterface(), c.ok);

        EXPECT_NEAR(rig.clock.now() - start, c.elapsed, 1e-4);
    }
}

TEST_F(LinkFixture, ControlLinesFollowTheWantedStates) {
    ASSERT_TRUE(openPort());
    link.PortLines[0].DTR = false;
    link.PortLines[0].RTS = true;
    EXPECT_TRUE(link.SetControlLines(0));
    EXPECT_EQ(driver.calls, (std::vector<DriverCall>{DriverCall::ClrDtr, DriverCall::SetRts}));
    EXPECT_FALSE(driver.lines["DTR"]);

    driver.calls.clear();
    link.PortLines[0].RTS = false;
    driver.failCall(DriverCall::ClrDtr, 1);
    EXPECT_FALSE(link.SetControlLines(0));
    EXPECT_EQ(driver.calls, (std::vector<DriverCall>{DriverCall::ClrDtr}));
}

TEST_F(LinkFixture, SlotOutsideTheTableIsRefusedWithoutDriverCalls) {
    ASSERT_TRUE(openPort());
    buffers.TxBuf = {0xFF, 0x21};
    buffers.TxLen = 2;
    for (int index : {-1, 5, 100}) {
        EXPECT_FALSE(link.ConfigurePort(index));
        EXPECT_FALSE(link.ReadModemStatus(index));
        EXPECT_FALSE(link.SetControlLines(index));
        EXPECT_FALSE(link.WriteFrame(index, WriteOptions().purgingEcho()));
        EXPECT_EQ(link.ReadResponse(index, 1.0f, EchoSkip::None), 2);
    }
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_TRUE(panel.messages.empty());
}

TEST_F(LinkFixture, CloseAllClosesOnlyOpenSlots) {
    link.CloseAll();
    EXPECT_TRUE(driver.calls.empty());

    ASSERT_TRUE(openPort());
    link.CloseAll();
    EXPECT_EQ(driver.calls, (std::vector<DriverCall>{DriverCall::Close}));
    EXPECT_FALSE(link.PortOpen[0]);
    EXPECT_EQ(link.FtHandle[0], nullptr);
    EXPECT_FALSE(driver.open[0]);
}

}  // namespace
