// Start-up, Refresh USB, Exit and closing, on the real window over the simulated cradle.

#include "WindowRig.h"

#include "support/ButtonStates.h"

#include "tracer/EnableButtons.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <map>

namespace {

const char* const NoInterfaceStatus = "No Caldrix USB Devices Found!";

ButtonStates EnabledStates(WindowRig& rig) {
    return ReadButtonStates([&](Button b) { return rig.button(b)->isEnabled(); });
}

QString ShownStatus(WindowRig& rig) {
    return rig.window.findChild<QPlainTextEdit*>("txtStatus")->toPlainText();
}

}  // namespace

TEST(WindowStartup, WithoutInterfaceOnlyRefreshIsEnabled) {
    WindowRig rig("no-interface");
    rig.window.load();

    EXPECT_EQ(EnabledStates(rig), NotConnected);
    EXPECT_EQ(rig.panel().text(TextBox::Status), NoInterfaceStatus);
    EXPECT_EQ(ShownStatus(rig), NoInterfaceStatus);
    EXPECT_EQ(rig.messageTitles(), std::vector<std::string>{"No USB Interface Found"});
    EXPECT_FALSE(rig.station().link.PortOpen[0]);
}

TEST(WindowStartup, AnInterfaceHeldByAnotherProgramIsReportedInUse) {
    WindowRig rig;
    rig.cradle.refuseOpen({OpenRefusal::Reason::InUse, ""});
    rig.window.load();

    EXPECT_EQ(EnabledStates(rig), NotConnected);
    EXPECT_EQ(ShownStatus(rig), "The USB interface is in use by another program.");
    EXPECT_TRUE(rig.station().link.InterfaceInUse);
}

TEST(WindowStartup, WithInterfaceShowsItsDescriptionAndIdleButtons) {
    WindowRig rig;
    rig.cradle.setDevices({"Caldrix Cradle 7"});
    rig.window.load();

    EXPECT_EQ(EnabledStates(rig), ConnectedIdle);
    EXPECT_EQ(rig.panel().text(TextBox::Status), "Caldrix Cradle 7 Connected.");
    EXPECT_EQ(ShownStatus(rig), "Caldrix Cradle 7 Connected.");
    EXPECT_TRUE(rig.messages.empty());
    EXPECT_TRUE(rig.station().link.PortOpen[0]);
    EXPECT_EQ(rig.station().header.TracerType, TracerTypeVANTO);
    EXPECT_EQ(rig.station().window.TestStep, 1);
}

TEST(WindowStartup, LoadRunsOnce) {
    WindowRig rig;
    rig.window.load();
    rig.cradle.clearRecord();
    rig.window.load();
    EXPECT_EQ(rig.cradle.totalCalls(), 0);
}

TEST(WindowButtons, EnableButtonsTrueAfterFalseEnablesOnlyItsThree) {
    WindowRig rig;
    rig.window.load();
    rig.button(Button::RefreshUSB)->setEnabled(true);

    EnableButtons(rig.panel(), false);
    for (const auto& [b, on] : EnabledStates(rig)) EXPECT_FALSE(on) << static_cast<int>(b);

    EnableButtons(rig.panel(), true);
    EXPECT_EQ(EnabledStates(rig), ConnectedIdle);
}

TEST(WindowRefresh, InterfaceNamedVantoIsClosedAndReopenedThroughWriteRecovery) {
    WindowRig rig;
    rig.cradle.setDevices({"CALDRIX VANTO USB"});
    rig.window.load();
    EnableButtons(rig.panel(), false);
    rig.button(Button::RefreshUSB)->setEnabled(true);
    rig.cradle.clearRecord();
    const double start = rig.clock.now();

    rig.button(Button::RefreshUSB)->click();

    EXPECT_EQ(rig.cradle.callCount(DriverCall::Close), 1);
    EXPECT_EQ(rig.cradle.callCount(DriverCall::Open), 1);
    // The first write attempt on the closed slot gives up after its 2 s purge wait.
    EXPECT_GE(rig.clock.now() - start, 2.25);
    EXPECT_TRUE(rig.station().link.PortOpen[0]);
    EXPECT_EQ(rig.panel().text(TextBox::Status), "CALDRIX VANTO USB Connected.");
    EXPECT_EQ(EnabledStates(rig), ConnectedIdle);
    EXPECT_TRUE(rig.messages.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(WindowRefresh, OtherInterfaceStaysOpenAndOnlyItsQueueIsEmptied) {
    WindowRig rig;
    rig.cradle.setDevices({"USB Serial Converter"});
    rig.window.load();
    const FT_HANDLE handle = rig.station().link.FtHandle[0];
    rig.button(Button::RefreshUSB)->setEnabled(true);
    rig.cradle.clearRecord();

    rig.button(Button::RefreshUSB)->click();

    EXPECT_EQ(rig.cradle.callCount(DriverCall::Close), 0);
    EXPECT_EQ(rig.cradle.callCount(DriverCall::Open), 0);
    EXPECT_EQ(rig.cradle.callCount(DriverCall::Write), 0);
    EXPECT_GE(rig.cradle.callCount(DriverCall::GetQueueStatus), 1);
    EXPECT_EQ(rig.station().link.FtHandle[0], handle);
    EXPECT_EQ(rig.panel().text(TextBox::Status), "USB Serial Converter Connected.");
    EXPECT_FALSE(rig.button(Button::RefreshUSB)->isEnabled());
}

TEST(WindowRefresh, FindingNothingKeepsTheButtonsAndShowsNoBox) {
    WindowRig rig("no-interface");
    rig.window.load();
    rig.messages.clear();

    rig.button(Button::RefreshUSB)->click();

    EXPECT_EQ(rig.panel().text(TextBox::Status), NoInterfaceStatus);
    EXPECT_EQ(EnabledStates(rig), NotConnected);
    EXPECT_TRUE(rig.messages.empty());
}

TEST(WindowRefresh, FindsAnInterfacePluggedInAfterStartUp) {
    WindowRig rig("no-interface");
    rig.window.load();
    rig.cradle.setDevices({"Caldrix Cradle"});

    rig.button(Button::RefreshUSB)->click();

    EXPECT_TRUE(rig.station().link.PortOpen[0]);
    EXPECT_EQ(rig.panel().text(TextBox::Status), "Caldrix Cradle Connected.");
    EXPECT_EQ(EnabledStates(rig), ConnectedIdle);
}

TEST(WindowExit, ClosesTheOpenDeviceAndEndsTheProgram) {
    WindowRig rig;
    rig.window.load();
    rig.cradle.clearRecord();

    rig.button(Button::Exit)->click();

    EXPECT_EQ(rig.cradle.callCount(DriverCall::Close), 1);
    EXPECT_FALSE(rig.station().link.PortOpen[0]);
    EXPECT_EQ(rig.station().link.FtHandle[0], nullptr);
    EXPECT_EQ(rig.endCalls, 1);
}

TEST(WindowExit, WithNoOpenDeviceMakesNoDriverCall) {
    WindowRig rig("no-interface");
    rig.window.load();
    rig.button(Button::Exit)->setEnabled(true);
    rig.cradle.clearRecord();

    rig.button(Button::Exit)->click();

    EXPECT_EQ(rig.cradle.totalCalls(), 0);
    EXPECT_EQ(rig.endCalls, 1);
}

TEST(WindowClose, ClosingTheWindowClosesTheDeviceWithoutEndingTheProgram) {
    WindowRig rig;
    rig.window.load();
    rig.window.show();
    rig.cradle.clearRecord();

    EXPECT_TRUE(rig.window.close());

    EXPECT_EQ(rig.cradle.callCount(DriverCall::Close), 1);
    EXPECT_FALSE(rig.station().link.PortOpen[0]);
    EXPECT_EQ(rig.endCalls, 0);
}

TEST(WindowRAMWrite, HiddenButtonSendsTheRamWriteFrame) {
    WindowRig rig;
    rig.window.load();
    rig.cradle.clearRecord();

    rig.button(Button::RAMWrite)->click();

    ASSERT_EQ(rig.cradle.writes().size(), 1u);
    EXPECT_EQ(rig.cradle.writes()[0].bytes, (std::vector<std::uint8_t>{0xFF, 0x21, 0x5A, 0x04, 0x00}));
    EXPECT_FALSE(rig.station().transactions.CommFailed);
}
