// Upgrade Firmware through the window's button: a file made by objcopy is loaded, the progress
// bar moves, and the test run that follows passes.

#include "WindowRig.h"

#include "support/HexFiles.h"

#include <QLineEdit>
#include <QProgressBar>

#include <gtest/gtest.h>

TEST(WindowUpgrade, FileMadeByObjcopyLoadsAndTheFollowUpTestPasses) {
    if (!hexfiles::ToolAvailable("objcopy")) GTEST_SKIP() << "objcopy is not installed";
    WindowRig rig("needs-upgrade");
    const auto image = hexfiles::RandomImage(25600, 11);
    const auto file = hexfiles::WithObjcopy(rig.folder, "firmware.hex", image, 0x8000);
    ASSERT_FALSE(file.empty());
    std::vector<FileDialogRequest> requests;
    rig.panel().setFileChooser([&](const FileDialogRequest& request) {
        requests.push_back(request);
        return std::optional<std::string>(file.string());
    });
    rig.window.load();

    rig.button(Button::IdentifyTracer)->click();
    ASSERT_TRUE(rig.button(Button::UpgradeFirmware)->isEnabled());
    rig.button(Button::UpgradeFirmware)->click();

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filterDescription, "VANTO Firmware (*.hex*)");
    EXPECT_EQ(requests[0].filterPattern, "*.hex");
    EXPECT_TRUE(rig.station().window.FirmwareLoaded);
    EXPECT_FALSE(rig.button(Button::UpgradeFirmware)->isEnabled());
    EXPECT_TRUE(rig.panel().timerEnabled());  // the follow-up test run has started

    rig.clock.advance(20.0);
    EXPECT_EQ(rig.window.findChild<QLineEdit*>("txtResult")->text(), "PASS");
    EXPECT_FALSE(rig.station().window.FirmwareLoaded);  // cleared by the passing test
    auto* bar = rig.window.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisibleTo(&rig.window));  // hidden again once the load has ended
}
