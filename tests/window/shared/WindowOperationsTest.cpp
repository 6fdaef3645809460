// The operations through the window's buttons: Identify and Restore Comm with their verdict's
// colour, the operator's answer to a question, Exit during an operation's waits, the test
// timer's ticks driving a test cycle, an upgrade with its progress bar.

#include "window/WindowRig.h"

#include "support/HexFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

TEST(WindowIdentify, HealthyTracerShowsTheSerialNumberAndSuccessOnGreen) {
    auto rig = MakeWindowRig("healthy");
    rig->load();
    EXPECT_EQ(rig->resultBackground(), colours::kWhite);

    rig->click("cmdStop");

    EXPECT_EQ(rig->panel().text(TextBox::Result), "SUCCESS");
    EXPECT_EQ(rig->shown("txtResult"), "SUCCESS");
    EXPECT_EQ(rig->panel().resultColour(), colours::kGreen);
    EXPECT_EQ(rig->resultBackground(), colours::kGreen);
    const std::string serial = rig->station().header.Info.SerialNumber;
    EXPECT_FALSE(serial.empty());
    EXPECT_EQ(rig->panel().text(TextBox::SN), serial);
    EXPECT_EQ(rig->shown("txtSN"), serial);
    // Each CR LF of the status is a line of the box.
    const std::string status = rig->panel().text(TextBox::Status);
    EXPECT_EQ(status.rfind("Tracer Identified.\r\n", 0), 0u) << status;
    EXPECT_EQ(rig->shown("txtStatus"), status);
    EXPECT_GT(rig->shownLines("txtStatus"), 2);
    EXPECT_FALSE(rig->busyPointerShown());
}

TEST(WindowIdentify, SilentTracerFailsAndOffersRestoreCommWhichSucceedsWithTheOtherLead) {
    auto rig = MakeWindowRig("alt-lead-only");
    rig->load();

    rig->click("cmdStop");
    EXPECT_EQ(rig->panel().text(TextBox::Result), "FAIL");
    EXPECT_EQ(rig->shown("txtResult"), "FAIL");
    EXPECT_EQ(rig->panel().resultColour(), colours::kRed);
    EXPECT_EQ(rig->resultBackground(), colours::kRed);
    ASSERT_TRUE(rig->enabled("cmdRestoreComm"));

    rig->click("cmdRestoreComm");
    EXPECT_EQ(rig->panel().text(TextBox::Status), "Communication restored successfully.");
    EXPECT_EQ(rig->panel().text(TextBox::Result), "SUCCESS");
    EXPECT_EQ(rig->shown("txtResult"), "SUCCESS");
    EXPECT_FALSE(rig->enabled("cmdRestoreComm"));
}

TEST(WindowIdentify, TheAnswerToTheBatteryQuestionDecidesTheReset) {
    // The same tracer twice: "No" leaves the battery alone, "Yes" resets it.
    std::size_t writes[2] = {0, 0};
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        auto rig = MakeWindowRig("reset");
        rig->load();
        rig->cradle.clearRecord();
        rig->yesNoAnswer = answer;

        rig->click("cmdStop");

        ASSERT_EQ(rig->messageTitles(), std::vector<std::string>{"Battery Change Inquiry"});
        EXPECT_EQ(rig->messages[0].buttons, MsgButtons::YesNo);
        EXPECT_NE(rig->messages[0].text.find("has Reset!  Was a new battery just installed?"),
                  std::string::npos);
        writes[answer == MsgAnswer::Yes] = rig->cradle.writes().size();
    }
    EXPECT_GT(writes[1], writes[0]);
}

// Exit clicked while Identify waits for a silent tracer: the port is closed, the program is told
// to end, and Identify sends nothing more and shows nothing more; while it waited, only Exit of
// the buttons was usable.
TEST(WindowIdentify, ExitDuringTheWaitsEndsItAtOnce) {
    auto rig = MakeWindowRig("empty-cradle");
    rig->load();
    double exitAt = -1.0;
    bool othersEnabled = true;
    rig->clock.schedule(1.0, [&] {
        exitAt = rig->clock.now();
        othersEnabled = rig->enabled("cmdTest") || rig->enabled("cmdStop") ||
                        rig->enabled("cmdRestoreComm");
        ASSERT_TRUE(rig->enabled("cmdClose"));
        rig->click("cmdClose");
    });
    rig->click("cmdStop");
    rig->clock.advance(20.0);

    ASSERT_GE(exitAt, 0.0);
    EXPECT_FALSE(othersEnabled);
    EXPECT_EQ(rig->endCalls, 1);
    EXPECT_EQ(rig->cradle.openHandles(), 0);
    for (const auto& w : rig->cradle.writes()) EXPECT_LT(w.time, exitAt);
    EXPECT_NE(rig->panel().text(TextBox::Result), "FAIL") << "Identify went on to its verdict";
    EXPECT_TRUE(rig->messages.empty());
}

TEST(WindowTestTracer, HealthyTracerPassesThroughTheTimersTicks) {
    auto rig = MakeWindowRig("healthy");
    rig->load();

    rig->click("cmdTest");
    EXPECT_TRUE(rig->panel().timerEnabled());
    rig->clock.advance(20.0);

    EXPECT_EQ(rig->shown("txtResult"), "PASS");
    EXPECT_EQ(rig->panel().resultColour(), colours::kGreen);
    EXPECT_EQ(rig->resultBackground(), colours::kGreen);
    EXPECT_FALSE(rig->panel().timerEnabled());
    EXPECT_EQ(rig->station().operatorState.TestStep, 11);
    EXPECT_TRUE(rig->enabled("cmdTest"));
}

TEST(WindowTestTracer, AFailedTestIsRedWithItsReason) {
    auto rig = MakeWindowRig("no-logging");
    rig->load();

    rig->click("cmdTest");
    rig->clock.advance(20.0);

    const char* const reason = "No Data Logged by Tracer.\r\nAborting Test.";
    EXPECT_EQ(rig->panel().text(TextBox::Result), "FAIL");
    EXPECT_EQ(rig->shown("txtResult"), "FAIL");
    EXPECT_EQ(rig->resultBackground(), colours::kRed);
    EXPECT_NE(rig->panel().text(TextBox::Status).find(reason), std::string::npos);
    EXPECT_NE(rig->shown("txtStatus").find(reason), std::string::npos);
}

// Upgrade Firmware with a file written by hand and with one made by objcopy (where the tool is
// installed): the file dialog is asked once, the progress bar moves while the blocks go out and
// hides once the load has ended, and the test run that follows passes.
TEST(WindowUpgrade, TheFileLoadsWithItsProgressAndTheFollowUpTestPasses) {
    struct Case {
        const char* file;
        std::function<std::filesystem::path(const TempFolder&)> write;
    };
    const Case cases[] = {
        {"written by hand", [](const TempFolder& folder) { return hexfiles::UpgradeFile(folder); }},
        {"made by objcopy",
         [](const TempFolder& folder) {
             if (!hexfiles::ToolAvailable("objcopy")) return std::filesystem::path();
             return hexfiles::WithObjcopy(folder, "firmware.hex", hexfiles::RandomImage(25600, 11),
                                          0x8000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto rig = MakeWindowRig("needs-upgrade");
        const std::filesystem::path file = c.write(rig->folder);
        if (file.empty()) continue;  // the tool is not installed
        std::vector<FileDialogRequest> requests;
        rig->panel().setFileChooser([&](const FileDialogRequest& request) {
            requests.push_back(request);
            return std::optional<std::string>(file.string());
        });
        // What the bar shows while the blocks go out.
        std::vector<std::string> barTexts;
        rig->cradle.beforeWrite = [&](const std::vector<std::uint8_t>&) {
            if (rig->progressShown()) barTexts.push_back(rig->progressText());
        };
        rig->load();
        rig->click("cmdStop");
        ASSERT_TRUE(rig->enabled("cmdUpgradeFirmware"));

        rig->click("cmdUpgradeFirmware");

        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].filterDescription, "VANTO Firmware (*.hex*)");
        EXPECT_EQ(requests[0].filterPattern, "*.hex");
        EXPECT_TRUE(rig->station().operatorState.FirmwareLoaded) << rig->panel().text(TextBox::Status);
        EXPECT_FALSE(rig->enabled("cmdUpgradeFirmware"));
        EXPECT_TRUE(rig->panel().timerEnabled());  // the follow-up test run has started
        ASSERT_FALSE(barTexts.empty());
        for (const std::string& text : barTexts) {
            EXPECT_NE(text.find(" %"), std::string::npos) << text;
        }
        EXPECT_NE(barTexts.front(), barTexts.back());  // the bar moved
        // It names the transfer: the blocks written, then the image read back to verify it.
        EXPECT_EQ(barTexts.front().rfind("Writing ", 0), 0u) << barTexts.front();
        EXPECT_EQ(barTexts.back().rfind("Verifying ", 0), 0u) << barTexts.back();
        // It is gone once the transfers are over, before the reboot's message box.
        EXPECT_FALSE(rig->progressShown());

        rig->clock.advance(20.0);
        EXPECT_EQ(rig->shown("txtResult"), "PASS");
        EXPECT_FALSE(rig->station().operatorState.FirmwareLoaded);  // cleared by the passing test
        EXPECT_FALSE(rig->progressShown());  // hidden again once the load has ended
    }
}
