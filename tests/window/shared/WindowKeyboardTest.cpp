// The window used from the keyboard alone: the focus starts on Identify Tracer, Enter presses
// the focused button, and the focus comes back to the button once its operation has ended,
// never resting on Exit meanwhile (where the next Space would end the program).

#include "window/WindowRig.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(WindowKeyboard, EnterPressesTheFocusedButtonAndTheFocusComesBackToIt) {
    auto rig = MakeWindowRig("healthy");
    rig->load();
    ASSERT_EQ(rig->focused(), "cmdStop");

    std::set<std::string> focusWhileRunning;
    rig->cradle.beforeWrite = [&](const std::vector<std::uint8_t>&) {
        focusWhileRunning.insert(rig->focused());
    };
    rig->pressEnter();

    EXPECT_EQ(rig->shown("txtResult"), "SUCCESS");
    EXPECT_EQ(rig->focused(), "cmdStop");
    ASSERT_FALSE(focusWhileRunning.empty());
    EXPECT_EQ(focusWhileRunning.count("cmdClose"), 0u);
}

TEST(WindowKeyboard, ATestCycleStartedByEnterEndsWithTheFocusOnTestTracer) {
    auto rig = MakeWindowRig("healthy");
    rig->load();
    rig->panel().setFocus(Button::TestTracer);
    ASSERT_EQ(rig->focused(), "cmdTest");

    rig->pressEnter();
    ASSERT_TRUE(rig->panel().timerEnabled());
    EXPECT_NE(rig->focused(), "cmdClose");
    rig->clock.advance(20.0);

    EXPECT_EQ(rig->shown("txtResult"), "PASS");
    EXPECT_EQ(rig->focused(), "cmdTest");
}

TEST(WindowKeyboard, WithoutACradleTheFocusStartsOnRefreshUsb) {
    auto rig = MakeWindowRig("no-interface");
    rig->load();
    EXPECT_EQ(rig->focused(), "cmdUSBRefresh");
}
