// The console panel on its own: which lines it prints for each change of the boxes, how it asks
// questions, the progress line, and the test timer it keeps on the clock.

#include "cli/BatchOutput.h"
#include "cli/ConsolePanel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs a ConsolePanel against in-memory streams, so that a test can compare what it writes byte
// for byte, carriage returns and padding included. A test builds its own rig with the options and
// the typed input it needs, calls the panel, and then takes the output. Taking also empties the
// buffer, so each expectation covers just the calls since the previous one and the order of calls
// and takes matters. No state passes from one test to another.
struct PanelRig {
    explicit PanelRig(ConsolePanel::Options options = {}, const std::string& input = "")
        : in(input), panel(out, in, std::move(options)) {}

    // What the panel printed since the last call.
    std::string take() {
        std::string printed = out.str();
        out.str("");
        return printed;
    }

    // Both streams must stay declared above the panel: members are built in declaration order and
    // destroyed in reverse, so the streams exist before the panel receives them and outlast it.
    std::ostringstream out;
    std::istringstream in;
    ConsolePanel panel;
};

ConsolePanel::Options JsonOptions() {
    ConsolePanel::Options options;
    options.format = ConsolePanel::Format::Json;
    return options;
}

TEST(ConsolePanelStatus, TextModePrintsOnlyTheLinesNotSeenBefore) {
    struct Case {
        const char* what;
        std::string before, after, printed;
    };
    // The rules the cases pin down: text that extends the old one at its end or its front prints
    // only the new part, but a line that changed is printed again whole, as "Firmware Revision: P"
    // is after one added letter. Text with neither relation prints in full, and so does a text cut
    // down to its own beginning. A line break that merely closes the last line prints nothing,
    // while a further one prints as an empty line.
    const Case cases[] = {
        {"first text", "", "Looking for a Tracer ...", "Looking for a Tracer ...\n"},
        {"line appended", "Looking for Tracer to Test...",
         "Looking for Tracer to Test...\r\nProgramming Tracer VT300123...",
         "Programming Tracer VT300123...\n"},
        {"lines appended after a closing line break", "No Response from Tracer.\r\n",
         "No Response from Tracer.\r\n\r\nTracer is either the wrong type.\r\n",
         "\nTracer is either the wrong type.\n"},
        {"last line continued", "Tracer Identified.\r\nFirmware Revision: ",
         "Tracer Identified.\r\nFirmware Revision: P", "Firmware Revision: P\n"},
        {"only a line break appended", "Verify Tracer Calibration!",
         "Verify Tracer Calibration!\r\n", ""},
        {"lines put in front", "Looking for Tracer to Test...",
         "Memory Backup Restore FAIL!\r\nTracer has no backup or is to old. Contact the "
         "Factory\r\nLooking for Tracer to Test...",
         "Memory Backup Restore FAIL!\nTracer has no backup or is to old. Contact the Factory\n"},
        {"text put in front of the first line", "Tracer.\r\nSecond",
         "Restore: Tracer.\r\nSecond", "Restore: Tracer.\n"},
        {"replaced", "Reading Tracer VT300123...",
         "VT300123 Results:\r\nAcquired Readings:\r\n22.00°C",
         "VT300123 Results:\nAcquired Readings:\n22.00°C\n"},
        {"replaced by a shorter text", "Battery Reset Success.\r\nMore",
         "Battery Reset Success.", "Battery Reset Success.\n"},
        {"emptied", "Looking for a Tracer ...", "", ""},
    };
    for (const Case& c : cases) {
        PanelRig rig;
        rig.panel.setText(TextBox::Status, c.before);
        // Drops whatever the starting text printed, so that the comparison sees the second change
        // alone.
        rig.take();
        rig.panel.setText(TextBox::Status, c.after);
        EXPECT_EQ(rig.take(), c.printed) << c.what;
        // The panel must hand back the text with its \r\n breaks intact, although it prints plain
        // \n.
        EXPECT_EQ(rig.panel.text(TextBox::Status), c.after) << c.what;
    }
}

// Unlike text mode, an event repeats lines already reported ("A" is in the first two), keeps \r\n
// in escaped form, and reports an emptied box too.
TEST(ConsolePanelStatus, JsonModeGivesTheWholeTextAfterEachChange) {
    PanelRig rig(JsonOptions());
    rig.panel.setText(TextBox::Status, "A");
    rig.panel.setText(TextBox::Status, "B\r\nA");
    rig.panel.setText(TextBox::Status, "B\r\nA");  // no change, no event
    rig.panel.setText(TextBox::Status, "");
    EXPECT_EQ(rig.take(),
              "{\"event\":\"status\",\"text\":\"A\"}\n"
              "{\"event\":\"status\",\"text\":\"B\\r\\nA\"}\n"
              "{\"event\":\"status\",\"text\":\"\"}\n");
}

TEST(ConsolePanelSerial, PrintedOnEveryChangeAndEmptiedOnlyForScripts) {
    // The repeated values check that setting the same text again is silent in both modes. Of the
    // six calls, text mode prints three lines and JSON gives four events; the extra one is the
    // emptied box.
    const std::vector<std::string> changes = {"VT300123", "VT300123", "", "6 seconds remaining.",
                                              "6 seconds remaining.", "5 seconds remaining."};
    PanelRig text;
    PanelRig json(JsonOptions());
    for (const auto& sn : changes) {
        text.panel.setText(TextBox::SN, sn);
        json.panel.setText(TextBox::SN, sn);
    }
    EXPECT_EQ(text.take(),
              "Tracer: VT300123\nTracer: 6 seconds remaining.\nTracer: 5 seconds remaining.\n");
    EXPECT_EQ(json.take(),
              "{\"event\":\"serial\",\"text\":\"VT300123\"}\n"
              "{\"event\":\"serial\",\"text\":\"\"}\n"
              "{\"event\":\"serial\",\"text\":\"6 seconds remaining.\"}\n"
              "{\"event\":\"serial\",\"text\":\"5 seconds remaining.\"}\n");
}

TEST(ConsolePanelMessages, TextModeShowsTitleTextAndAnswerLineByLine) {
    PanelRig rig;
    rig.panel.showMessage("Load New Firmware code procedure aborted.\r\n",
                          "New Firmware Load Abort", MsgIcon::Critical, MsgButtons::Ok);
    // The rig is not interactive here, so the question is answered No without reading input, and
    // the answer gets a line of its own. The Ok message above gets no such line, and its closing
    // \r\n adds no empty line.
    rig.panel.showMessage("Header Corruption Detected!\r\nExisting data is not recoverable.",
                          "Header Corruption", MsgIcon::None, MsgButtons::YesNo);
    EXPECT_EQ(rig.take(),
              "[New Firmware Load Abort] Load New Firmware code procedure aborted.\n"
              "[Header Corruption] Header Corruption Detected!\n"
              "Existing data is not recoverable.\n"
              "  -> No\n");
}

// Texts from a device or a file may hold bytes that are not UTF-8: each such byte prints as
// U+FFFD, whatever box or message it comes in.
TEST(ConsolePanelText, BytesThatAreNotUtf8PrintAsReplacementCharacters) {
    const std::string bad = "VT3\xFF\xC3";  // a stray byte and a sequence cut short
    // \xEF\xBF\xBD is U+FFFD in UTF-8. It appears twice because the two bad bytes are replaced one
    // by one, not merged into a single mark.
    const std::string shown = "VT3\xEF\xBF\xBD\xEF\xBF\xBD";
    PanelRig rig;
    // Here a space follows the cut-off sequence. It does not continue the sequence, so it has to
    // survive in the output.
    rig.panel.setText(TextBox::Status, "Cradle " + bad + " Connected.");
    rig.panel.setText(TextBox::SN, bad);
    rig.panel.showMessage("Tracer " + bad, "Title \xE9", MsgIcon::None, MsgButtons::Ok);
    EXPECT_EQ(rig.take(), "Cradle " + shown + " Connected.\nTracer: " + shown + "\n[Title \xEF\xBF\xBD] Tracer " +
                              shown + "\n");
    // The panel keeps the texts as the operations set them.
    EXPECT_EQ(rig.panel.text(TextBox::SN), bad);
}

TEST(ConsolePanelQuestions, AskedOnTheTerminalUntilAnsweredYesOrNo) {
    struct Case {
        std::string input;
        MsgAnswer answer;
        int prompts;
    };
    // Answers are accepted with surrounding blanks, a carriage return or capitals. Anything else,
    // an empty line included, asks again: "maybe", then nothing, then "n" makes three prompts.
    // Ended input counts as No after one prompt, since asking again could never finish.
    const Case cases[] = {
        {"y\n", MsgAnswer::Yes, 1},
        {" Yes \r\n", MsgAnswer::Yes, 1},
        {"maybe\n\nn\n", MsgAnswer::No, 3},
        {"", MsgAnswer::No, 1},  // the input ended
    };
    for (const Case& c : cases) {
        ConsolePanel::Options options;
        options.interactive = true;
        PanelRig rig(options, c.input);
        EXPECT_EQ(rig.panel.showMessage("Tracer VT300555 has Reset!", "Battery Change Inquiry",
                                        MsgIcon::None, MsgButtons::YesNo),
                  c.answer)
            << c.input;
        const std::string printed = rig.take();
        const std::string prompt = "Battery Change Inquiry [y/n] ";
        int prompts = 0;
        // Counts the prompts by searching on from one character past the last hit, until none is
        // left.
        for (auto at = printed.find(prompt); at != std::string::npos;
             at = printed.find(prompt, at + 1)) {
            ++prompts;
        }
        EXPECT_EQ(prompts, c.prompts) << printed;
    }
}

TEST(ConsolePanelQuestions, JsonModeAsksBesideItsEvents) {
    std::ostringstream prompt;
    ConsolePanel::Options options = JsonOptions();
    options.interactive = true;
    // The question goes to a stream of its own, which keeps the main output readable as JSON for a
    // script.
    options.prompt = &prompt;
    PanelRig rig(options, "y\n");

    EXPECT_EQ(rig.panel.showMessage("Execute the Restore Process?", "Header Corruption",
                                    MsgIcon::None, MsgButtons::YesNo),
              MsgAnswer::Yes);

    EXPECT_EQ(prompt.str(), "[Header Corruption] Execute the Restore Process? [y/n] ");
    // parse throws on anything but one JSON value and white space, so this also shows that no
    // prompt text and no second event reached the main output.
    const auto event = nlohmann::json::parse(rig.take());
    EXPECT_EQ(event["answer"], "Yes");
}

TEST(ConsolePanelQuestions, InterruptWhileWaitingForTheAnswer) {
    ConsolePanel::Options options;
    options.interactive = true;
    // A false result means that the wait ended without input to read. The "y" below is ready in
    // the stream, yet the answer must be No and the handler must run exactly once.
    options.awaitInput = [] { return false; };
    PanelRig rig(options, "y\n");
    int interrupts = 0;
    rig.panel.setInterruptHandler([&] { ++interrupts; });

    EXPECT_EQ(rig.panel.showMessage("Execute the Restore Process?", "Header Corruption",
                                    MsgIcon::None, MsgButtons::YesNo),
              MsgAnswer::No);
    EXPECT_EQ(interrupts, 1);
}

TEST(ConsolePanelProgress, OneLineBelowTheOtherOutputOnATerminal) {
    ConsolePanel::Options terminal;
    terminal.progressOnOneLine = true;
    PanelRig rig(terminal);
    // Blanks a line: back to its start, spaces over the old text, and back again, so that the next
    // output begins in the first column.
    const auto wipe = [](std::size_t width) { return "\r" + std::string(width, ' ') + "\r"; };

    rig.panel.showProgress(TransferPhase::Writing, 64, 128);
    rig.panel.showProgress(TransferPhase::Writing, 128, 128);
    // No padding is needed here, because the second line (20 characters) is longer than the first
    // (19).
    EXPECT_EQ(rig.take(), "\rProgress: 64 of 128\rProgress: 128 of 128");

    rig.panel.setText(TextBox::Status, "Verifying");
    rig.panel.setText(TextBox::SN, "VT300123");
    // Each change wipes the 20 characters of the progress line, prints its own line, and draws the
    // progress again below it.
    EXPECT_EQ(rig.take(), wipe(20) + "Verifying\n\rProgress: 128 of 128" + wipe(20) +
                              "Tracer: VT300123\n\rProgress: 128 of 128");

    rig.panel.showProgress(TransferPhase::Writing, 0, 1000);  // a shorter line: the rest of the longer one is blanked
    // A total of zero is what hides the line; the done count plays no part in this call.
    rig.panel.showProgress(TransferPhase::Writing, 0, 0);     // hidden
    rig.panel.setText(TextBox::Status, "Verified.");
    // The new line has 19 characters against 20, so one space covers the leftover digit. The line
    // is then written once more without the space, which leaves the cursor right behind the text.
    // Hiding wipes 19 characters, and the status that follows draws no progress line again.
    EXPECT_EQ(rig.take(), "\rProgress: 0 of 1000 \rProgress: 0 of 1000" + wipe(19) + "Verified.\n");
}

// On a terminal each block's status line takes the place of the count on the progress line; the
// last one stays as a line once other output follows or the indicator is hidden.
TEST(ConsolePanelProgress, BlockLinesCollapseIntoTheProgressLineOnATerminal) {
    ConsolePanel::Options terminal;
    terminal.progressOnOneLine = true;
    PanelRig rig(terminal);
    const auto wipe = [](std::size_t width) { return "\r" + std::string(width, ' ') + "\r"; };
    // On the progress line the tab of the status text becomes two spaces, and the remaining time
    // is added at the end.
    const std::string first = "Block Load OK: 64 of 128  50.00 % Complete., 0:03 left";
    const std::string second = "Block Load OK: 128 of 128  100.00 % Complete., 0:00 left";

    // The last argument is the remaining time in seconds, so 3 shows as "0:03 left". The line is
    // then 29 characters long, the width wiped below.
    rig.panel.showProgress(TransferPhase::Writing, 0, 128, 3);
    rig.panel.setText(TextBox::Status, "Block Load OK: 64 of 128\t50.00 % Complete.");
    rig.panel.showProgress(TransferPhase::Writing, 64, 128, 3);
    EXPECT_EQ(rig.take(), "\rProgress: 0 of 128, 0:03 left" + wipe(29) + "\r" + first + "\r" +
                              first);

    // The status arrives before the progress call for the same block, so the line first appears
    // with the old time, 0:03, and is redrawn with 0:00 by the next call.
    rig.panel.setText(TextBox::Status, "Block Load OK: 128 of 128\t100.00 % Complete.");
    rig.panel.showProgress(TransferPhase::Writing, 128, 128, 0);
    rig.panel.setText(TextBox::Status, "Loaded.\r\nVerifying");
    // Other output turns the block's line into a permanent one, without the remaining time. The
    // new lines follow it, and the progress line goes back to the plain count.
    EXPECT_EQ(rig.take(), wipe(first.size()) +
                              "\rBlock Load OK: 128 of 128  100.00 % Complete., 0:03 left" +
                              "\r" + second + wipe(second.size()) +
                              "Block Load OK: 128 of 128  100.00 % Complete.\nLoaded.\n"
                              "Verifying\n\rProgress: 128 of 128, 0:00 left");

    // Hidden while a block's line shows: the line stays.
    rig.panel.setText(TextBox::Status, "Block Load OK: 64 of 128\t50.00 % Complete.");
    rig.panel.hideProgress();
    const std::string shown = rig.take();
    const std::string kept = "Block Load OK: 64 of 128  50.00 % Complete.\n";
    // Must stop the test on failure: with a shorter output the unsigned subtraction below would
    // wrap around and substr would throw.
    ASSERT_GE(shown.size(), kept.size());
    // Only the end is compared, as the output also holds the redraws made before hiding.
    EXPECT_EQ(shown.substr(shown.size() - kept.size()), kept);
}

TEST(ConsolePanelProgress, PlainLinesOffATerminalAndEventsInJson) {
    PanelRig text;
    PanelRig json(JsonOptions());
    // The same three calls go to both modes. Without a remaining time, neither the "left" part nor
    // eta_s appears; 171 seconds print as 2:51 (2 * 60 + 51) but stay a plain number in JSON. The
    // zero total prints nothing in either mode.
    for (PanelRig* rig : {&text, &json}) {
        rig->panel.showProgress(TransferPhase::Writing, 64, 128);
        rig->panel.showProgress(TransferPhase::Writing, 10752, 25600, 171);
        rig->panel.showProgress(TransferPhase::Writing, 0, 0);
    }
    EXPECT_EQ(text.take(), "Progress: 64 of 128\nProgress: 10752 of 25600, 2:51 left\n");
    EXPECT_EQ(json.take(),
              "{\"event\":\"progress\",\"done\":64,\"total\":128}\n"
              "{\"event\":\"progress\",\"done\":10752,\"total\":25600,\"eta_s\":171}\n");
}

// A tracer's serial number (or any text it supplied) cannot steer the terminal: control
// characters are shown escaped in the serial box, the status lines and the message boxes. JSON
// escapes them on its own and gets the text as it is.
TEST(ConsolePanelText, ControlCharactersFromTheTracerAreShownEscaped) {
    // Holds an escape sequence that clears the screen, a lone \r that would let "FAKE PASS"
    // overwrite the line, DEL, and U+009B, a control character that takes two bytes in UTF-8. The
    // closing é is printable and must come through unchanged.
    const std::string hostile = "VT\x1b[2J3\rFAKE PASS\x7f\xc2\x9b\xc3\xa9";
    const std::string shown = "VT\\x1b[2J3\\x0dFAKE PASS\\x7f\\u009b\xc3\xa9";
    PanelRig rig;
    rig.panel.setText(TextBox::SN, hostile);
    EXPECT_EQ(rig.take(), "Tracer: " + shown + "\n");
    // In the status box \r\n still breaks lines and a tab passes as it is; only the \r that stands
    // without \n is escaped.
    rig.panel.setText(TextBox::Status, "Tracer: Testing " + hostile + "\r\nReadings:\r\n1\t2");
    EXPECT_EQ(rig.take(), "Tracer: Testing " + shown + "\nReadings:\n1\t2\n");
    rig.panel.showMessage("Tracer " + hostile + " has Reset!", "Battery\x1b", MsgIcon::None,
                          MsgButtons::Ok);
    EXPECT_EQ(rig.take(), "[Battery\\x1b] Tracer " + shown + " has Reset!\n");

    // The batch lines are written through the same panel, so the rig captures them and the same
    // escaping is expected there.
    BatchOutput batch(rig.panel, {});
    // With only a number and a serial number set, the unit is reported as FAIL.
    BatchUnit unit;
    unit.number = 1;
    unit.serialNumber = hostile;
    batch.unitEnded(unit);
    EXPECT_EQ(rig.take(), "Unit 1: " + shown + " FAIL\n");
    BatchSummary summary;
    summary.failed = 1;
    summary.failedSerials = {hostile};
    batch.printSummary(summary);
    EXPECT_EQ(rig.take(), "Batch: 1 tracer, 0 passed, 1 failed: " + shown + "\n");

    PanelRig json(JsonOptions());
    json.panel.setText(TextBox::SN, hostile);
    // Parsing undoes the JSON escapes, so equality shows that a script receives the original
    // characters, not the form escaped for a terminal.
    EXPECT_EQ(nlohmann::json::parse(json.take())["text"], hostile);
}

}  // namespace
