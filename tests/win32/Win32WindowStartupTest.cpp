// Start-up, the button states, Refresh USB, Exit and closing, through the Win32 window's own
// controls and clicks.

#include "Win32WindowRig.h"

#include "tracer/EnableButtons.h"

#include <gtest/gtest.h>

namespace {
const char* const NoInterfaceStatus = "No Caldrix USB Devices Found!";
}  // namespace

TEST(Win32WindowStartup, WithoutInterfaceOnlyRefreshIsEnabledAndTheBoxIsShown) {
    Win32WindowRig rig("no-interface");
    rig.window.load();

    EXPECT_EQ(rig.enabledStates(), NotConnected);
    EXPECT_EQ(rig.shown("txtStatus"), NoInterfaceStatus);
    EXPECT_EQ(rig.messageTitles(), std::vector<std::string>{"No USB Interface Found"});
    EXPECT_FALSE(rig.station().link.PortOpen[0]);
}

TEST(Win32WindowStartup, WithInterfaceShowsItsDescriptionAndIdleButtons) {
    Win32WindowRig rig;
    rig.cradle.setDevices({"Caldrix Cradle 7"});
    rig.window.load();

    EXPECT_EQ(rig.enabledStates(), ConnectedIdle);
    EXPECT_EQ(rig.shown("txtStatus"), "Caldrix Cradle 7 Connected.");
    EXPECT_TRUE(rig.messages.empty());
}

TEST(Win32WindowButtons, EnableButtonsReachesTheControls) {
    Win32WindowRig rig;
    rig.window.load();

    EnableButtons(rig.panel(), false);
    for (const auto& [b, on] : rig.enabledStates()) EXPECT_FALSE(on) << static_cast<int>(b);
    EnableButtons(rig.panel(), true);
    EXPECT_EQ(rig.enabledStates(), ConnectedIdle);
}

TEST(Win32WindowButtons, ADisabledButtonIgnoresItsClick) {
    Win32WindowRig rig("no-interface");
    rig.window.load();
    rig.cradle.clearRecord();

    rig.click(Button::IdentifyTracer);  // disabled while nothing is connected

    EXPECT_EQ(rig.cradle.totalCalls(), 0);
}

TEST(Win32WindowRefresh, FindsAnInterfacePluggedInAfterStartUp) {
    Win32WindowRig rig("no-interface");
    rig.window.load();
    rig.cradle.setDevices({"Caldrix Cradle"});

    rig.click(Button::RefreshUSB);

    EXPECT_TRUE(rig.station().link.PortOpen[0]);
    EXPECT_EQ(rig.shown("txtStatus"), "Caldrix Cradle Connected.");
    EXPECT_EQ(rig.enabledStates(), ConnectedIdle);
}

TEST(Win32WindowExit, ClosesTheOpenDeviceAndEndsTheProgram) {
    Win32WindowRig rig;
    rig.window.load();
    rig.cradle.clearRecord();

    rig.click(Button::Exit);

    EXPECT_EQ(rig.cradle.callCount(DriverCall::Close), 1);
    EXPECT_FALSE(rig.station().link.PortOpen[0]);
    EXPECT_EQ(rig.endCalls, 1);
}

TEST(Win32WindowClose, ClosingTheWindowClosesTheDeviceWithoutEndingTheProgram) {
    Win32WindowRig rig;
    rig.window.load();
    rig.cradle.clearRecord();

    ::SendMessageW(rig.window.handle(), WM_CLOSE, 0, 0);

    EXPECT_EQ(rig.cradle.callCount(DriverCall::Close), 1);
    EXPECT_FALSE(rig.station().link.PortOpen[0]);
    EXPECT_EQ(rig.endCalls, 0);
    EXPECT_EQ(rig.window.handle(), nullptr);
}

TEST(Win32WindowRAMWrite, TheHiddenButtonStillSendsItsFrame) {
    Win32WindowRig rig;
    rig.window.load();
    rig.cradle.clearRecord();

    rig.click(Button::RAMWrite);

    ASSERT_EQ(rig.cradle.writes().size(), 1u);
    EXPECT_EQ(rig.cradle.writes()[0].bytes,
              (std::vector<std::uint8_t>{0xFF, 0x21, 0x5A, 0x04, 0x00}));
}
