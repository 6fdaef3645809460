// The operations through the Win32 window: the verdict's colour in the result box, the test
// timer's ticks driving a test cycle, an upgrade with its progress bar.

#include "Win32WindowRig.h"

#include "support/HexFiles.h"

#include <gtest/gtest.h>

namespace {

// The colour the window gives the result box's background, as the box asks for it.
COLORREF ResultBackground(Win32WindowRig& rig) {
    HWND box = rig.window.control("txtResult");
    HDC dc = ::GetDC(box);
    const auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(
        rig.window.handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
        reinterpret_cast<LPARAM>(box)));
    const COLORREF text = ::GetBkColor(dc);
    ::ReleaseDC(box, dc);
    LOGBRUSH fill{};
    ::GetObjectW(brush, sizeof fill, &fill);
    EXPECT_EQ(fill.lbColor, text) << "the brush and the text's background differ";
    return fill.lbColor;
}

}  // namespace

TEST(Win32WindowOperations, IdentifyShowsTheSerialNumberAndSuccessOnGreen) {
    Win32WindowRig rig;
    rig.window.load();
    EXPECT_EQ(ResultBackground(rig), RGB(255, 255, 255));

    rig.click(Button::IdentifyTracer);

    EXPECT_EQ(rig.shown("txtResult"), "SUCCESS");
    EXPECT_EQ(ResultBackground(rig), RGB(0, 255, 0));
    EXPECT_EQ(rig.shown("txtSN"), rig.panel().text(TextBox::SN));
    EXPECT_FALSE(rig.panel().text(TextBox::SN).empty());
    // Each CR LF of the status is a line of the box.
    const std::string status = rig.panel().text(TextBox::Status);
    EXPECT_EQ(rig.shown("txtStatus"), status);
    EXPECT_GT(::SendMessageW(rig.window.control("txtStatus"), EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_FALSE(rig.panel().busy());
}

TEST(Win32WindowOperations, TestTracerPassesThroughTheTimersTicks) {
    Win32WindowRig rig;
    rig.window.load();

    rig.click(Button::TestTracer);
    EXPECT_TRUE(rig.panel().timerEnabled());
    rig.clock.advance(20.0);

    EXPECT_EQ(rig.shown("txtResult"), "PASS");
    EXPECT_EQ(ResultBackground(rig), RGB(0, 255, 0));
    EXPECT_FALSE(rig.panel().timerEnabled());
    EXPECT_EQ(rig.enabledStates()[Button::TestTracer], true);
}

TEST(Win32WindowOperations, AFailedTestIsRedWithItsReason) {
    Win32WindowRig rig("no-logging");
    rig.window.load();

    rig.click(Button::TestTracer);
    rig.clock.advance(20.0);

    EXPECT_EQ(rig.shown("txtResult"), "FAIL");
    EXPECT_EQ(ResultBackground(rig), RGB(255, 0, 0));
    EXPECT_NE(rig.shown("txtStatus").find("No Data Logged by Tracer.\r\nAborting Test."),
              std::string::npos);
}

TEST(Win32WindowOperations, UpgradeShowsItsProgressAndTheFollowUpTestPasses) {
    Win32WindowRig rig("needs-upgrade");
    const std::filesystem::path file = hexfiles::UpgradeFile(rig.folder);
    std::vector<FileDialogRequest> requests;
    rig.panel().setFileChooser([&](const FileDialogRequest& request) {
        requests.push_back(request);
        return std::optional<std::string>(file.string());
    });
    // What the bar shows while the blocks go out.
    std::vector<std::string> barTexts;
    rig.cradle.beforeWrite = [&](const std::vector<std::uint8_t>&) {
        if (SetVisible(rig.window.control("progressUpload"))) {
            barTexts.push_back(rig.panel().progressText());
        }
    };
    rig.window.load();
    rig.click(Button::IdentifyTracer);
    ASSERT_TRUE(::IsWindowEnabled(rig.button(Button::UpgradeFirmware)));

    rig.click(Button::UpgradeFirmware);

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filterDescription, "VANTO Firmware (*.hex*)");
    EXPECT_TRUE(rig.station().window.FirmwareLoaded) << rig.panel().text(TextBox::Status);
    ASSERT_FALSE(barTexts.empty());
    for (const std::string& text : barTexts) EXPECT_NE(text.find(" %"), std::string::npos) << text;
    EXPECT_NE(barTexts.front(), barTexts.back());  // the bar moved
    rig.clock.advance(20.0);
    EXPECT_EQ(rig.shown("txtResult"), "PASS");
    EXPECT_FALSE(SetVisible(rig.window.control("progressUpload")));
}
