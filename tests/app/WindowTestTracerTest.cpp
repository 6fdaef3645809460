// Test Tracer reaches the test cycle through the window's button, and the test timer's ticks
// drive it to its verdict.

#include "WindowRig.h"

#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

TEST(WindowTestTracer, HealthyTracerPassesThroughTheTimerTicks) {
    WindowRig rig("healthy");
    rig.window.load();

    rig.button(Button::TestTracer)->click();
    EXPECT_TRUE(rig.window.testTimer()->isActive() || rig.panel().timerEnabled());
    rig.clock.advance(20.0);

    EXPECT_EQ(rig.window.findChild<QLineEdit*>("txtResult")->text(), "PASS");
    EXPECT_EQ(rig.panel().resultColour(), colours::Green);
    EXPECT_FALSE(rig.panel().timerEnabled());
    EXPECT_EQ(rig.station().window.TestStep, 11);
    EXPECT_TRUE(rig.button(Button::TestTracer)->isEnabled());
}

TEST(WindowTestTracer, TracerThatLogsNothingFailsWithItsReason) {
    WindowRig rig("no-logging");
    rig.window.load();

    rig.button(Button::TestTracer)->click();
    rig.clock.advance(20.0);

    EXPECT_EQ(rig.panel().text(TextBox::Result), "FAIL");
    EXPECT_NE(rig.panel().text(TextBox::Status).find("No Data Logged by Tracer.\r\nAborting Test."),
              std::string::npos);
}
