// The control table both windows are built from.

#include "window/ControlTable.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

TEST(ControlTable, EveryPanelButtonOnceAndEveryNameWithItsIndexOnce) {
    std::set<Button> buttons;
    std::set<std::pair<std::string, int>> names;
    for (const window::ControlSpec& spec : window::Controls()) {
        EXPECT_TRUE(names.insert({spec.name, spec.index}).second) << spec.name;
        if (spec.kind == window::ControlKind::CommandButton) {
            ASSERT_TRUE(spec.button.has_value()) << spec.name;
            EXPECT_TRUE(buttons.insert(*spec.button).second) << spec.name;
        } else {
            EXPECT_FALSE(spec.button.has_value()) << spec.name;
        }
    }
    EXPECT_EQ(buttons, (std::set<Button>{Button::IdentifyTracer, Button::UpgradeFirmware,
                                         Button::RestoreComm, Button::TestTracer,
                                         Button::RefreshUSB, Button::Exit, Button::RAMWrite}));
}

TEST(ControlTable, EveryControlLiesInsideTheWindow) {
    for (const window::ControlSpec& spec : window::Controls()) {
        EXPECT_GE(spec.place.left, 0) << spec.name;
        EXPECT_GE(spec.place.top, 0) << spec.name;
        EXPECT_LE(spec.place.left + spec.place.width, layout::kWindow.width) << spec.name;
        EXPECT_LE(spec.place.top + spec.place.height, layout::kWindow.height) << spec.name;
    }
}
