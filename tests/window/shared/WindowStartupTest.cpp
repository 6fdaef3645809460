// Start-up, the button states, Refresh USB, Exit and closing, through the window's own controls
// and clicks, on the simulated cradle.

#include "window/WindowRig.h"

#include "tracer/EnableButtons.h"

#include <gtest/gtest.h>

namespace {
const char* const kNoInterfaceStatus = "No Caldrix USB Devices Found!";
}  // namespace

TEST(WindowStartup, WithoutInterfaceOnlyRefreshIsEnabledAndTheBoxIsShown) {
    auto rig = MakeWindowRig("no-interface");
    rig->load();

    EXPECT_EQ(rig->buttonStates(), kNotConnected);
    EXPECT_EQ(rig->panel().text(TextBox::Status), kNoInterfaceStatus);
    EXPECT_EQ(rig->shown("txtStatus"), kNoInterfaceStatus);
    EXPECT_EQ(rig->messageTitles(), std::vector<std::string>{"No USB Interface Found"});
    EXPECT_FALSE(rig->station().link.PortOpen[0]);
}

TEST(WindowStartup, AnInterfaceHeldByAnotherProgramIsReportedInUse) {
    auto rig = MakeWindowRig();
    rig->cradle.refuseOpen({OpenRefusal::Reason::InUse, ""});
    rig->load();

    EXPECT_EQ(rig->buttonStates(), kNotConnected);
    EXPECT_EQ(rig->shown("txtStatus"),
              std::string(kNoInterfaceStatus) +
                  "\r\nThe USB interface is in use by another program. Close that program, then "
                  "click Refresh USB.");
    EXPECT_TRUE(rig->station().link.InterfaceInUse);
}

TEST(WindowStartup, WithInterfaceShowsItsDescriptionAndIdleButtons) {
    auto rig = MakeWindowRig();
    rig->cradle.setDevices({"Caldrix Cradle 7"});
    rig->load();

    EXPECT_EQ(rig->buttonStates(), kConnectedIdle);
    EXPECT_EQ(rig->panel().text(TextBox::Status), "Caldrix Cradle 7 Connected.");
    EXPECT_EQ(rig->shown("txtStatus"), "Caldrix Cradle 7 Connected.");
    EXPECT_TRUE(rig->messages.empty());
    EXPECT_TRUE(rig->station().link.PortOpen[0]);
    EXPECT_EQ(rig->station().header.TracerType, kTracerTypeVANTO);
    EXPECT_EQ(rig->station().operatorState.TestStep, 1);
}

TEST(WindowStartup, LoadRunsOnce) {
    auto rig = MakeWindowRig();
    rig->load();
    rig->cradle.clearRecord();
    rig->load();
    EXPECT_EQ(rig->cradle.totalCalls(), 0);
}

TEST(WindowButtons, EnableButtonsTrueAfterFalseEnablesOnlyItsThree) {
    auto rig = MakeWindowRig();
    rig->load();
    rig->panel().setEnabled(Button::RefreshUSB, true);

    EnableButtons(rig->panel(), false);
    for (const auto& [b, on] : rig->buttonStates()) EXPECT_FALSE(on) << static_cast<int>(b);

    EnableButtons(rig->panel(), true);
    EXPECT_EQ(rig->buttonStates(), kConnectedIdle);
}

TEST(WindowButtons, ADisabledButtonIgnoresItsClick) {
    auto rig = MakeWindowRig("no-interface");
    rig->load();
    rig->cradle.clearRecord();

    rig->click("cmdStop");  // disabled while nothing is connected

    EXPECT_EQ(rig->cradle.totalCalls(), 0);
}

TEST(WindowRefresh, InterfaceNamedVantoIsClosedAndReopenedThroughWriteRecovery) {
    auto rig = MakeWindowRig();
    rig->cradle.setDevices({"CALDRIX VANTO USB"});
    rig->load();
    EnableButtons(rig->panel(), false);
    rig->panel().setEnabled(Button::RefreshUSB, true);
    rig->cradle.clearRecord();
    const double start = rig->clock.now();

    rig->click("cmdUSBRefresh");

    EXPECT_EQ(rig->cradle.callCount(DriverCall::Close), 1);
    EXPECT_EQ(rig->cradle.callCount(DriverCall::Open), 1);
    // The first write attempt on the closed slot gives up after its 2 s purge wait.
    EXPECT_GE(rig->clock.now() - start, 2.25);
    EXPECT_TRUE(rig->station().link.PortOpen[0]);
    EXPECT_EQ(rig->panel().text(TextBox::Status), "CALDRIX VANTO USB Connected.");
    EXPECT_EQ(rig->buttonStates(), kConnectedIdle);
    EXPECT_TRUE(rig->messages.empty());
    EXPECT_FALSE(rig->busyPointerShown());
}

TEST(WindowRefresh, OtherInterfaceStaysOpenAndOnlyItsQueueIsEmptied) {
    auto rig = MakeWindowRig();
    rig->cradle.setDevices({"USB Serial Converter"});
    rig->load();
    const FT_HANDLE handle = rig->station().link.FtHandle[0];
    rig->panel().setEnabled(Button::RefreshUSB, true);
    rig->cradle.clearRecord();

    rig->click("cmdUSBRefresh");

    EXPECT_EQ(rig->cradle.callCount(DriverCall::Close), 0);
    EXPECT_EQ(rig->cradle.callCount(DriverCall::Open), 0);
    EXPECT_EQ(rig->cradle.callCount(DriverCall::Write), 0);
    EXPECT_GE(rig->cradle.callCount(DriverCall::GetQueueStatus), 1);
    EXPECT_EQ(rig->station().link.FtHandle[0], handle);
    EXPECT_EQ(rig->panel().text(TextBox::Status), "USB Serial Converter Connected.");
    EXPECT_FALSE(rig->enabled("cmdUSBRefresh"));
}

TEST(WindowRefresh, FindingNothingKeepsTheButtonsAndShowsNoBox) {
    auto rig = MakeWindowRig("no-interface");
    rig->load();
    rig->messages.clear();

    rig->click("cmdUSBRefresh");

    EXPECT_EQ(rig->panel().text(TextBox::Status), kNoInterfaceStatus);
    EXPECT_EQ(rig->buttonStates(), kNotConnected);
    EXPECT_TRUE(rig->messages.empty());
}

TEST(WindowRefresh, FindsAnInterfacePluggedInAfterStartUp) {
    auto rig = MakeWindowRig("no-interface");
    rig->load();
    rig->cradle.setDevices({"Caldrix Cradle"});

    rig->click("cmdUSBRefresh");

    EXPECT_TRUE(rig->station().link.PortOpen[0]);
    EXPECT_EQ(rig->panel().text(TextBox::Status), "Caldrix Cradle Connected.");
    EXPECT_EQ(rig->shown("txtStatus"), "Caldrix Cradle Connected.");
    EXPECT_EQ(rig->buttonStates(), kConnectedIdle);
}

TEST(WindowExit, ClosesTheOpenDeviceAndEndsTheProgram) {
    auto rig = MakeWindowRig();
    rig->load();
    rig->cradle.clearRecord();

    rig->click("cmdClose");

    EXPECT_EQ(rig->cradle.callCount(DriverCall::Close), 1);
    EXPECT_FALSE(rig->station().link.PortOpen[0]);
    EXPECT_EQ(rig->station().link.FtHandle[0], nullptr);
    EXPECT_EQ(rig->endCalls, 1);
}

TEST(WindowExit, WithNoOpenDeviceMakesNoDriverCall) {
    auto rig = MakeWindowRig("no-interface");
    rig->load();
    // The window has no close box: without a cradle, Exit is enabled from the start.
    rig->cradle.clearRecord();

    rig->click("cmdClose");

    EXPECT_EQ(rig->cradle.totalCalls(), 0);
    EXPECT_EQ(rig->endCalls, 1);
}

TEST(WindowClose, ClosingTheWindowClosesTheDeviceWithoutEndingTheProgram) {
    auto rig = MakeWindowRig();
    rig->load();
    rig->cradle.clearRecord();

    EXPECT_TRUE(rig->closeWindow());

    EXPECT_EQ(rig->cradle.callCount(DriverCall::Close), 1);
    EXPECT_FALSE(rig->station().link.PortOpen[0]);
    EXPECT_EQ(rig->endCalls, 0);
}

TEST(WindowRAMWrite, TheHiddenButtonStillSendsItsFrame) {
    auto rig = MakeWindowRig();
    rig->load();
    rig->cradle.clearRecord();

    rig->click("cmdRAMWrite");

    ASSERT_EQ(rig->cradle.writes().size(), 1u);
    EXPECT_EQ(rig->cradle.writes()[0].bytes,
              (std::vector<std::uint8_t>{0xFF, 0x21, 0x5A, 0x04, 0x00}));
    EXPECT_FALSE(rig->station().transactions.CommFailed);
}
