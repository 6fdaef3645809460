// Where the keyboard focus is when an operation ends: where the operation put it, else back on
// the button that started it, else on the first enabled button in tab order; never left to
// wherever the toolkit moved it while the buttons were disabled.

#include "control/ControlRig.h"

#include <gtest/gtest.h>

#include <functional>

TEST(FocusAfterAnOperation, GoesBackToItsButtonOrToTheFirstEnabledOne) {
    struct Case {
        const char* what;
        const char* scenario;
        std::function<void(ControlRig&)> run;  // after the start-up
        Button focus;
    };
    const Case cases[] = {
        {"start-up with a cradle", "healthy", [](ControlRig&) {}, Button::IdentifyTracer},
        {"start-up without one: Refresh USB alone is enabled", "no-interface", [](ControlRig&) {},
         Button::RefreshUSB},
        {"Refresh USB that finds nothing", "no-interface",
         [](ControlRig& rig) { rig.controller.click(Button::RefreshUSB); }, Button::RefreshUSB},
        {"Identify Tracer", "healthy",
         [](ControlRig& rig) { rig.controller.click(Button::IdentifyTracer); },
         Button::IdentifyTracer},
        {"Restore Comm, disabled once it succeeded", "alt-lead-only",
         [](ControlRig& rig) {
             rig.controller.click(Button::IdentifyTracer);
             rig.panel.focus.reset();
             rig.controller.click(Button::RestoreComm);
         },
         Button::IdentifyTracer},
        {"a test cycle", "healthy",
         [](ControlRig& rig) {
             rig.controller.click(Button::TestTracer);
             rig.runWhileBusy();
         },
         Button::TestTracer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlRig rig(c.scenario);
        c.run(rig);
        ASSERT_FALSE(rig.controller.busy());
        ASSERT_TRUE(rig.panel.focus.has_value());
        EXPECT_EQ(*rig.panel.focus, c.focus);
        EXPECT_TRUE(rig.panel.isEnabled(c.focus));
    }
}
