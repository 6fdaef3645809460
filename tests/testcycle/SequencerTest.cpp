#include "CycleRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kLooking = "Looking for Tracer to Test...";

// The buttons after EnableButtons(True) (the others as they were) and the focus on Test Tracer.
void ExpectIdleButtons(const CycleRig& rig) {
    EXPECT_TRUE(rig.panel.isEnabled(Button::TestTracer));
    EXPECT_TRUE(rig.panel.isEnabled(Button::IdentifyTracer));
    EXPECT_TRUE(rig.panel.isEnabled(Button::Exit));
}

void ExpectFail(const CycleRig& rig, std::int16_t step) {
    EXPECT_EQ(rig.result(), "FAIL");
    EXPECT_EQ(rig.panel.resultColour(), colours::kRed);
    EXPECT_FALSE(rig.panel.timerEnabled());
    ExpectIdleButtons(rig);
    EXPECT_EQ(rig.panel.focus, Button::TestTracer);
    EXPECT_EQ(rig.station.operatorState.TestStep, step);
    EXPECT_FALSE(rig.station.operatorState.TestPassed);
}

TEST(Sequencer, StartArmsTheTimerAndClearsTheBoxes) {
    CycleRig rig;
    const TextBox boxes[] = {TextBox::SN, TextBox::Status, TextBox::Result};
    for (TextBox box : boxes) rig.panel.setText(box, "old");
    rig.operatorState().TestStep = 7;
    rig.operatorState().TestPassed = true;
    rig.operatorState().ErrLine = 9;
    rig.station.transactions.VT5Mode = true;
    rig.station.link.NoDeviceMsgShown = true;
    rig.panel.setEnabled(Button::UpgradeFirmware, true);
    rig.cradle.clearRecord();

    rig.cycle.StartClick();

    EXPECT_EQ(rig.operatorState().TestStep, 1);
    EXPECT_FALSE(rig.operatorState().TestPassed);
    EXPECT_EQ(rig.operatorState().ErrLine, 0);
    EXPECT_FALSE(rig.station.transactions.VT5Mode);
    EXPECT_FALSE(rig.station.link.NoDeviceMsgShown);
    EXPECT_TRUE(rig.panel.timerEnabled());
    EXPECT_EQ(rig.panel.timerInterval(), 1050);
    for (TextBox box : boxes) EXPECT_EQ(rig.panel.text(box), "");
    EXPECT_TRUE(rig.panel.isEnabled(Button::UpgradeFirmware)) << "the buttons are not touched";
    EXPECT_TRUE(rig.cradle.writes().empty());

    // Step 1 comes 1.05 s later and locks the buttons.
    rig.clock.advance(1.04);
    EXPECT_EQ(rig.panel.ticks, 0);
    rig.clock.advance(0.02);
    EXPECT_EQ(rig.panel.ticks, 1);
    EXPECT_FALSE(rig.panel.isEnabled(Button::TestTracer));
    EXPECT_FALSE(rig.panel.isEnabled(Button::UpgradeFirmware));
}

TEST(Sequencer, ASecondClickBeforeStep1StartsAfresh) {
    CycleRig rig;
    rig.cycle.StartClick();
    rig.clock.advance(0.6);
    rig.panel.setText(TextBox::Status, "stale");
    rig.cycle.StartClick();
    EXPECT_EQ(rig.status(), "");
    rig.clock.advance(1.0);
    EXPECT_EQ(rig.panel.ticks, 0) << "the timer counts again from the second click";
    rig.clock.advance(0.1);
    EXPECT_EQ(rig.panel.ticks, 1);
    rig.runUntilStopped();
    EXPECT_EQ(rig.result(), "PASS");
}

TEST(Sequencer, HeaderReadFailingTwiceEndsStep1) {
    CycleRig rig("empty-cradle");
    rig.runCycle();
    EXPECT_EQ(rig.status(), " Communcation Error.  Aborting Test.");
    ExpectFail(rig, 1);
    // Each header read tries twice itself; the second read comes a second after the first.
    const auto reads = rig.frames(frames::IsHeaderRead);
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_GE(reads[2].time - reads[1].time, 1.0);
    EXPECT_TRUE(rig.framesWithLetter('W').empty());
}

TEST(Sequencer, CountdownCaptions) {
    CycleRig rig;
    rig.runCycle();
    const std::vector<std::string> captions = {
        "",
        "Testing VT300123",
        "6 seconds remaining.",
        "6 seconds remaining.",
        "5 seconds remaining.",
        "4 seconds remaining.",
        "3 seconds remaining.",
        "2 seconds remaining.",
        "1 seconds remaining.",
        "Reading Tracer...",
        "VT300123 Results:",
    };
    EXPECT_EQ(rig.panel.textHistory[TextBox::SN], captions);
    const auto& statuses = rig.panel.textHistory[TextBox::Status];
    EXPECT_NE(std::find(statuses.begin(), statuses.end(),
                        kLooking + "\r\nProgramming Tracer VT300123...\r\nAcquiring Data..."),
              statuses.end());
}

TEST(Sequencer, ErrLineAfterEachStep) {
    CycleRig rig;
    rig.cycle.StartClick();
    const std::int16_t expected[] = {4, 7, 0, 0, 0, 8, 0, 0, 9, 11};
    for (std::int16_t step = 1; step <= 10; ++step) {
        SCOPED_TRACE(step);
        rig.runThroughStep(step);
        EXPECT_EQ(rig.operatorState().TestStep, step + 1);
        EXPECT_EQ(rig.operatorState().ErrLine, expected[step - 1]);
    }
}

TEST(Sequencer, ProgrammingFailingTwice) {
    CycleRig rig;
    rig.silenceFrames(frames::IsProgramFrame, 4);
    rig.runCycle();
    EXPECT_EQ(rig.status(), kLooking +
                                "\r\nProgramming Tracer VT300123..."
                                "\r\nNo Response to Load Program Parameters Command."
                                "\r\nAborting Test.");
    ExpectFail(rig, 2);
    EXPECT_EQ(rig.caption(), "Testing VT300123");
    const auto frames = rig.frames(frames::IsProgramFrame);
    ASSERT_EQ(frames.size(), 4u);
    // The second programming comes 1.1 s after the first with a fresh start time.
    EXPECT_GE(frames[2].time - frames[1].time, 1.1);
    EXPECT_NE(Bytes(frames[2].bytes.begin() + 14, frames[2].bytes.begin() + 22),
              Bytes(frames[0].bytes.begin() + 14, frames[0].bytes.begin() + 22));
    EXPECT_EQ(frames[2].bytes[8], 2);
}

TEST(Sequencer, ProgrammingSucceedingAtTheSecondCall) {
    CycleRig rig;
    rig.silenceFrames(frames::IsProgramFrame, 2);
    rig.runCycle();
    EXPECT_EQ(rig.frames(frames::IsProgramFrame).size(), 3u);
    EXPECT_EQ(rig.result(), "PASS");
}

TEST(Sequencer, CorruptHeader) {
    struct Case {
        const char* name;
        const char* scenario;
        MsgAnswer answer;
        bool refuseRestore;
        std::string step1Status;
        std::size_t restores;
        const char* result;
    };
    const Case cases[] = {
        {"answered No", "corrupt-header-backup", MsgAnswer::No, false, kLooking, 0, "FAIL"},
        {"restored", "corrupt-header-backup", MsgAnswer::Yes, false,
         "Memory Backup Restore Executed\r\nVerify Tracer Calibration!\r\n" + kLooking, 1, "PASS"},
        {"no backup", "corrupt-header-no-backup", MsgAnswer::Yes, false,
         "Memory Backup Restore FAIL!\r\nTracer has no backup or is to old. Contact the "
         "Factory\r\n" + kLooking,
         0, "FAIL"},
        {"restore not acknowledged", "corrupt-header-backup", MsgAnswer::Yes, true,
         "Memory Backup Restore FAIL!\r\nTry again or Contact the Factory\r\n" + kLooking, 1,
         "FAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CycleRig rig(c.scenario);
        rig.panel.answers = {c.answer};
        if (c.refuseRestore) rig.tracer().refuseBackup(1);

        rig.runCycle();

        ASSERT_EQ(rig.panel.messages.size(), 1u);
        const FakePanel::Message& m = rig.panel.messages[0];
        EXPECT_EQ(m.title, "Header Corruption");
        EXPECT_EQ(m.text,
                  "Header Corruption Detected!\r\n"
                  "Sorvik can attempt to correct the problem but it user calibrations will be "
                  "invalidated.\r\n"
                  "Existing data is not recoverable.\r\n\r\nExecute the Restore Process?");
        EXPECT_EQ(m.icon, MsgIcon::None);
        EXPECT_EQ(m.buttons, MsgButtons::YesNo);

        EXPECT_EQ(rig.statusAfterStep1(), c.step1Status);
        const auto restores = rig.frames([](const Bytes& b) {
            return b.size() == 6 && b[2] == 'b' && b[4] == 'r' && b[5] == 'r';
        });
        EXPECT_EQ(restores.size(), c.restores);
        EXPECT_TRUE(rig.frames([](const Bytes& b) { return b.size() == 6 && b[4] == 'b'; }).empty())
            << "no backup is made of a corrupt header";
        EXPECT_EQ(rig.result(), c.result);
        if (std::string(c.result) == "FAIL") {
            ExpectFail(rig, 10);
            EXPECT_NE(rig.status().find("\r\nHeader Corruption detected in this Tracer."
                                        "\r\nAborting Test."),
                      std::string::npos);
        }
        if (c.answer == MsgAnswer::Yes) {
            // The operator gets 3 s to read the restore lines before programming.
            const auto programs = rig.frames(frames::IsProgramFrame);
            const auto queries = rig.frames([](const Bytes& b) {
                return b.size() == 8 && b[2] == 'R' && b[4] == 0x08 && b[5] == 0x02;
            });
            ASSERT_FALSE(programs.empty());
            ASSERT_FALSE(queries.empty());
            EXPECT_GE(programs[0].time - queries[0].time, 3.0);
        }
    }
}

TEST(Sequencer, BackupOfASoundHeader) {
    struct Case {
        const char* name;
        const char* scenario;
        bool clearBackup;
        std::size_t makes;
    };
    const Case cases[] = {
        {"backup present", "healthy", false, 0},
        {"no backup: one is made", "healthy", true, 1},
        {"old firmware knows no backup", "old-firmware", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CycleRig rig(c.scenario);
        if (c.clearBackup) rig.tracer().clearBackup();
        rig.runCycle();
        const auto makes = rig.frames([](const Bytes& b) {
            return b.size() == 6 && b[2] == 'b' && b[4] == 'b' && b[5] == 'b';
        });
        EXPECT_EQ(makes.size(), c.makes);
        if (c.makes == 1) {
            EXPECT_TRUE(rig.tracer().hasBackup());
        }
        EXPECT_TRUE(rig.panel.messages.empty());
        EXPECT_EQ(rig.result(), "PASS");
    }
}

TEST(Sequencer, BatteryInquiry) {
    struct Case {
        const char* name;
        const char* scenario;
        bool firmwareLoaded;
        MsgAnswer answer;
        int silencedResets;
        bool asked;
        std::size_t dateWrites;
        std::string step1Status;
    };
    const Case cases[] = {
        {"no reset reported", "healthy", false, MsgAnswer::Yes, 0, false, 0, kLooking},
        {"answered No", "reset", false, MsgAnswer::No, 0, true, 0, kLooking},
        {"answered Yes", "reset", false, MsgAnswer::Yes, 0, true, 1, "Battery Reset Success."},
        {"right after a firmware load", "reset", true, MsgAnswer::Yes, 0, false, 0, kLooking},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CycleRig rig(c.scenario);
        rig.operatorState().FirmwareLoaded = c.firmwareLoaded;
        rig.panel.answers = {c.answer};

        rig.runCycle();

        ASSERT_EQ(rig.panel.messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(rig.panel.messages[0].text,
                      "Tracer VT300555 has Reset!  Was a new battery just installed?");
            EXPECT_EQ(rig.panel.messages[0].title, "Battery Change Inquiry");
            EXPECT_EQ(rig.panel.messages[0].icon, MsgIcon::None);
            EXPECT_EQ(rig.panel.messages[0].buttons, MsgButtons::YesNo);
        }
        const auto dates = rig.frames([](const Bytes& b) { return frames::IsWriteTo(b, 28); });
        EXPECT_EQ(dates.size(), c.dateWrites);
        EXPECT_FALSE(rig.operatorState().FirmwareLoaded);
        EXPECT_EQ(rig.statusAfterStep1(), c.step1Status);
        EXPECT_EQ(rig.result(), "PASS");
    }
}

TEST(Sequencer, BatteryResetFailingEndsWithoutResult) {
    CycleRig rig("reset");
    rig.panel.answers = {MsgAnswer::Yes};
    rig.silenceFrames([](const Bytes& b) { return frames::IsWriteTo(b, 28); }, 2);

    rig.runCycle();

    EXPECT_EQ(rig.status(), kLooking + "\r\nBattery Reset Comm Fail; Aborting Test.");
    EXPECT_FALSE(rig.panel.timerEnabled());
    ExpectIdleButtons(rig);
    EXPECT_EQ(rig.result(), "");
    EXPECT_EQ(rig.panel.resultColour(), colours::kWhite);
    EXPECT_EQ(rig.operatorState().TestStep, 1);
    EXPECT_EQ(rig.caption(), "");
    EXPECT_TRUE(rig.frames(frames::IsProgramFrame).empty());
}

TEST(Sequencer, StepOutsideTheCycleStopsTheTimer) {
    for (const std::int16_t step : {0, 11, -5, 200}) {
        SCOPED_TRACE(step);
        CycleRig rig;
        rig.panel.enableAll(false);
        rig.panel.setTimerEnabled(true);
        rig.panel.setTimerInterval(1000);
        rig.operatorState().TestStep = step;
        rig.operatorState().ErrLine = 9;
        rig.cycle.Tick();
        EXPECT_EQ(rig.panel.timerInterval(), 1050) << "every tick sets the interval";
        EXPECT_EQ(rig.operatorState().ErrLine, 0) << "every tick starts at line 0";
        EXPECT_FALSE(rig.panel.timerEnabled());
        ExpectIdleButtons(rig);
        EXPECT_EQ(rig.panel.focus, Button::TestTracer);
        EXPECT_EQ(rig.operatorState().TestStep, step + 1);
        EXPECT_TRUE(rig.cradle.writes().empty());
    }
}

TEST(Sequencer, FailureHandlerReplacesTheStatusAndLogs) {
    // The step counter cannot pass 32767: its increment fails.
    CycleRig rig;
    rig.panel.setTimerEnabled(true);
    rig.operatorState().TestStep = 32767;
    rig.cycle.Tick();
    EXPECT_EQ(rig.status(), "Unhandled Error in Test Routine\r\nOverflow");
    EXPECT_EQ(rig.operatorState().TestStep, 0);
    EXPECT_FALSE(rig.panel.timerEnabled());
    ExpectIdleButtons(rig);
    const std::string log = rig.errorLog();
    EXPECT_NE(log.find("Error = Overflow\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Form = frmTestVT4\tSub = tmrTest\tLine = 0\r\n"), std::string::npos)
        << log;
}

TEST(Sequencer, AfterAFailureTheTickGoesOnWithTheNextAction) {
    // A tracer type that reads no log leaves one reading where the table of step 10 wants
    // three: the table breaks off at its second row, and the next action still shows it,
    // replacing the failure text.
    CycleRig rig;
    rig.cycle.StartClick();
    rig.runThroughStep(9);
    rig.station.header.TracerType = 0;
    rig.station.header.Readings0 = {21.0f};
    rig.runUntilStopped();

    const auto& history = rig.panel.textHistory.at(TextBox::Status);
    EXPECT_NE(std::find(history.begin(), history.end(),
                        "Unhandled Error in Test Routine\r\nSubscript out of range"),
              history.end());
    EXPECT_EQ(rig.status(),
              "Acquired Readings:\r\n21.00°C\r\n\r\n"
              "Battery Remaining: 72.0 %\r\nFirmware Revision: P\r\n");
    EXPECT_EQ(rig.result(), "PASS");
    EXPECT_TRUE(rig.operatorState().TestPassed);
    EXPECT_EQ(rig.operatorState().ErrLine, 11);
    EXPECT_EQ(rig.operatorState().TestStep, 1) << "0 from the handler, then the tick's increment";
    EXPECT_NE(rig.errorLog().find("Sub = tmrTest\tLine = 0"), std::string::npos);
}

// Timer events and clicks that arrive while a step waits start nothing.
TEST(Sequencer, EventsDuringAWaitStartNoSecondTick) {
    CycleRig rig("corrupt-header-backup");
    rig.panel.answers = {MsgAnswer::Yes};
    int extraTicks = 0;
    for (double t = 1.2; t < 8.0; t += 0.3) {
        rig.clock.schedule(t, [&rig, &extraTicks] {
            if (!rig.cycle.tickRunning()) return;
            ++extraTicks;
            rig.cycle.Tick();
            // The window delivers a click only to an enabled button.
            if (rig.panel.isEnabled(Button::TestTracer)) rig.cycle.StartClick();
        });
    }
    rig.cycle.StartClick();
    rig.runThroughStep(1);

    EXPECT_GT(extraTicks, 10);
    EXPECT_GT(rig.panel.ticks, 1) << "the timer fired during the waits";
    EXPECT_EQ(rig.operatorState().TestStep, 2);
    EXPECT_EQ(rig.panel.messages.size(), 1u);
    EXPECT_EQ(rig.frames(frames::IsHeaderRead).size(), 1u);
    EXPECT_EQ(rig.framesWithLetter('b').size(), 1u);

    rig.runUntilStopped();
    EXPECT_EQ(rig.frames(frames::IsProgramFrame).size(), 1u);
    EXPECT_EQ(rig.result(), "PASS");
}

// Step 10 enables the buttons and then waits; a click then restarts the cycle once the tick has
// ended, not in the middle of it.
TEST(Sequencer, AClickDuringThePassPauseStartsTheNextCycleAfterTheTick) {
    CycleRig rig;
    bool clicked = false;
    std::int16_t stepAtClick = 0;
    rig.cycle.StartClick();
    rig.runThroughStep(9);
    for (double t = rig.clock.now(); t < rig.clock.now() + 5.0; t += 0.01) {
        rig.clock.schedule(t, [&] {
            if (clicked || rig.result() != "PASS") return;
            if (!rig.panel.isEnabled(Button::TestTracer)) return;
            clicked = true;
            stepAtClick = rig.operatorState().TestStep;
            rig.cycle.StartClick();
        });
    }
    const double end = rig.clock.now() + 10.0;
    while (!(clicked && !rig.cycle.tickRunning()) && rig.clock.now() < end) rig.clock.advance(0.01);

    ASSERT_TRUE(clicked);
    EXPECT_EQ(stepAtClick, 10) << "the click came during step 10";
    EXPECT_EQ(rig.operatorState().TestStep, 1);
    EXPECT_FALSE(rig.operatorState().TestPassed);
    EXPECT_TRUE(rig.panel.timerEnabled());
    EXPECT_EQ(rig.result(), "");

    rig.runUntilStopped();
    EXPECT_EQ(rig.result(), "PASS");
    EXPECT_EQ(rig.operatorState().TestStep, 11);
    EXPECT_EQ(rig.frames(frames::IsProgramFrame).size(), 2u);
}

TEST(Sequencer, CycleEndedHandler) {
    struct Case {
        const char* scenario;
        std::vector<bool> ends;
    };
    for (const Case& c : {Case{"healthy", {true}}, Case{"no-logging", {false}},
                          Case{"empty-cradle", {false}}}) {
        SCOPED_TRACE(c.scenario);
        CycleRig rig(c.scenario);
        std::vector<bool> ends;
        std::vector<std::int16_t> steps;
        // Installed right after the start, as the firmware upgrade does; the next start
        // removes it, so the second cycle is not reported.
        rig.cycle.StartClick();
        rig.cycle.setCycleEndedHandler([&](bool passed) {
            ends.push_back(passed);
            steps.push_back(rig.operatorState().TestStep);
        });
        rig.runUntilStopped();
        rig.runCycle();
        EXPECT_EQ(ends, c.ends);
        EXPECT_FALSE(steps.empty());
        if (!steps.empty() && c.ends[0]) {
            EXPECT_EQ(steps[0], 11) << "reported after the tick's increment";
        }
    }
}

TEST(Sequencer, PauseAfterProgramming) {
    // The random pause lengthens step 2 by its value; the cycle's own source works too.
    double step2End[2] = {0, 0};
    const double pauses[2] = {0.0, 0.9};
    for (int i = 0; i < 2; ++i) {
        CycleRig rig("healthy", pauses[i]);
        rig.cycle.StartClick();
        rig.runThroughStep(2);
        step2End[i] = rig.clock.now();
    }
    EXPECT_NEAR(step2End[1] - step2End[0], 0.9, 0.06);

    CycleRig own("healthy", -1);
    own.runCycle();
    EXPECT_EQ(own.result(), "PASS");
}

// A panel whose status box fails while `failing` is set.
class FailingPanel : public FakePanel {
public:
    using FakePanel::FakePanel;
    bool failing = false;
    void setText(TextBox box, const std::string& text) override {
        if (failing && box == TextBox::Status) throw std::runtime_error("Status box gone");
        FakePanel::setText(box, text);
    }
};

TEST(Sequencer, AFailingStartIsLoggedAndEndsTheHandler) {
    TempFolder folder;
    VirtualClock clock;
    ClockLocalTime localTime(clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0}));
    SimCradle cradle(clock);
    FailingPanel panel(clock);
    Station station(clock, panel, localTime, cradle, folder.path());
    TestCycle cycle(station, [] { return 0.0; });
    station.operatorState.TestPassed = true;
    panel.setText(TextBox::Result, "PASS");
    panel.failing = true;

    cycle.StartClick();

    EXPECT_EQ(station.operatorState.TestStep, 1);
    EXPECT_TRUE(panel.timerEnabled());
    EXPECT_EQ(panel.text(TextBox::Result), "PASS") << "the rest of the handler is skipped";
    EXPECT_TRUE(station.operatorState.TestPassed);
    std::ifstream file(station.log.path(), std::ios::binary);
    std::stringstream log;
    log << file.rdbuf();
    EXPECT_NE(log.str().find("Error = Status box gone\r\n"), std::string::npos);
    EXPECT_NE(log.str().find("Form = frmTestVT4\tSub = cmdTest\tLine = 0"), std::string::npos);

    // A tick whose actions and failure handler meet the same fault still runs to its end.
    cycle.Tick();
    EXPECT_FALSE(cycle.tickRunning());
    EXPECT_FALSE(panel.timerEnabled());
    EXPECT_EQ(station.operatorState.TestStep, 1) << "0 from the handler, then the tick's increment";
}

}  // namespace
