// The controller: what each operation reports when it ends, one operation at a time, and Exit or
// Ctrl-C ending everything at once.

#include "control/ControlRig.h"
#include "link/OpenRefusal.h"
#include "support/ButtonStates.h"
#include "support/HexFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

// Identify, then Upgrade Firmware with the whole-upgrade file.
void StartUpgrade(ControlRig& rig) {
    rig.controller.click(Button::IdentifyTracer);
    rig.panel.fileChoice = hexfiles::UpgradeFile(rig.folder).string();
    rig.controller.click(Button::UpgradeFirmware);
}

ButtonStates FrontButtons(const FakePanel& panel) {
    return ReadButtonStates([&panel](Button b) { return panel.isEnabled(b); });
}

TEST(ControllerReports, StartUpFindsTheInterfaceOrNot) {
    const struct {
        const char* scenario;
        Outcome outcome;
    } cases[] = {{"healthy", Outcome::Succeeded}, {"no-interface", Outcome::NoInterface}};
    for (const auto& c : cases) {
        ControlRig rig(c.scenario);
        ASSERT_EQ(rig.listener.ended.size(), 1u) << c.scenario;
        EXPECT_EQ(rig.last().operation, Operation::Startup);
        EXPECT_EQ(rig.last().outcome, c.outcome) << c.scenario;
        EXPECT_EQ(rig.last().status, rig.panel.text(TextBox::Status));
        EXPECT_TRUE(rig.last().serialNumber.empty());
    }
    // A refusal because another program holds the cradle is its own outcome.
    ControlRig rig("healthy", false);
    rig.cradle.refuseOpen({OpenRefusal::Reason::InUse, ""});
    rig.controller.load();
    EXPECT_EQ(rig.last().outcome, Outcome::InterfaceInUse);
}

TEST(ControllerReports, IdentifyRestoreAndTestGiveTheirOutcomeAndTheTracersFigures) {
    const struct {
        const char* scenario;
        Button button;
        Operation operation;
        Outcome outcome;
        bool answered;  // the tracer's header was read
    } cases[] = {
        {"healthy", Button::IdentifyTracer, Operation::Identify, Outcome::Succeeded, true},
        {"empty-cradle", Button::IdentifyTracer, Operation::Identify, Outcome::Failed, false},
        {"alt-lead-only", Button::RestoreComm, Operation::RestoreComm, Outcome::Succeeded, true},
        {"empty-cradle", Button::RestoreComm, Operation::RestoreComm, Outcome::Failed, false},
        {"humidity", Button::TestTracer, Operation::TestCycle, Outcome::Passed, true},
        {"no-logging", Button::TestTracer, Operation::TestCycle, Outcome::Failed, true},
        {"empty-cradle", Button::TestTracer, Operation::TestCycle, Outcome::Failed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        ControlRig rig(c.scenario);
        const double start = rig.clock.now();
        rig.controller.click(c.button);
        rig.runWhileBusy();
        ASSERT_EQ(rig.listener.ended.size(), 2u);
        EXPECT_EQ(rig.listener.started.back(), c.operation);
        const OperationReport& r = rig.last();
        EXPECT_EQ(r.operation, c.operation);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.status, rig.panel.text(TextBox::Status));
        EXPECT_NEAR(r.durationSeconds, rig.clock.now() - start, 0.06);
        EXPECT_GT(r.durationSeconds, 0.0);
        const TracerInfo& tracer = rig.station().header.Info;
        if (c.answered) {
            EXPECT_EQ(r.serialNumber, tracer.SerialNumber);
            EXPECT_FALSE(r.serialNumber.empty());
            EXPECT_EQ(r.batteryRemaining, std::optional<double>(tracer.BatteryRemaining));
            EXPECT_EQ(r.firmwareRevision, tracer.FirmwareRevision);
        } else {
            EXPECT_EQ(r.serialNumber, "");
            EXPECT_FALSE(r.batteryRemaining);
            EXPECT_EQ(r.firmwareRevision, "");
        }
        if (c.outcome == Outcome::Passed) {
            EXPECT_EQ(r.readings, std::optional<int>(tracer.ReadingCount));
            EXPECT_GT(tracer.ReadingCount, 0);
        } else {
            EXPECT_FALSE(r.readings);
        }
    }
}

TEST(ControllerReports, AnUpgradeEndsWithItsTestRunAndGivesItsFile) {
    ControlRig rig("needs-upgrade");
    rig.controller.click(Button::IdentifyTracer);
    const std::string before = rig.station().header.Info.FirmwareRevision;
    rig.panel.fileChoice = hexfiles::UpgradeFile(rig.folder).string();
    rig.controller.click(Button::UpgradeFirmware);
    EXPECT_EQ(rig.controller.running(), Operation::Upgrade) << "the test run is part of it";
    rig.runWhileBusy(120.0);

    ASSERT_EQ(rig.listener.ended.size(), 3u);
    const OperationReport& r = rig.last();
    EXPECT_EQ(r.operation, Operation::Upgrade);
    EXPECT_EQ(r.outcome, Outcome::Passed);
    EXPECT_EQ(r.hexFile, *rig.panel.fileChoice);
    EXPECT_EQ(r.firmwareRevisionBefore, before);
    EXPECT_EQ(r.blocksTotal, std::optional<long>(401));  // 25,600 bytes and one block past them
    EXPECT_EQ(r.blocksLoaded, std::optional<long>(401));
    EXPECT_TRUE(r.readings);
    EXPECT_EQ(r.serialNumber, rig.station().header.Info.SerialNumber);
    EXPECT_FALSE(r.serialNumber.empty());

    // The dialog cancelled: nothing loaded, nothing counted.
    rig.panel.fileChoice.reset();
    rig.controller.click(Button::UpgradeFirmware);
    EXPECT_EQ(rig.last().outcome, Outcome::Cancelled);
    EXPECT_EQ(rig.last().hexFile, "");
    EXPECT_FALSE(rig.last().blocksTotal);
}

// While Identify waits for a silent tracer, the other operations cannot start: their buttons
// show disabled, their clicks and the test timer's ticks start nothing, and Exit stays usable.
// When Identify ends, the buttons take the states it gave them.
TEST(OneOperationAtATime, NothingStartsWhileIdentifyWaits) {
    ControlRig rig("empty-cradle");
    std::optional<ButtonStates> during;
    rig.clock.schedule(1.5, [&rig, &during] {
        during = FrontButtons(rig.panel);
        for (Button b : {Button::TestTracer, Button::IdentifyTracer, Button::RestoreComm,
                         Button::RefreshUSB, Button::UpgradeFirmware, Button::RAMWrite}) {
            rig.controller.click(b);
        }
        rig.panel.setTimerInterval(100);  // a timer left running would tick in the wait
        rig.panel.setTimerEnabled(true);
    });
    rig.controller.click(Button::IdentifyTracer);
    rig.panel.setTimerEnabled(false);

    ASSERT_TRUE(during);
    EXPECT_EQ(*during, (ButtonStates{{Button::IdentifyTracer, false},
                                     {Button::UpgradeFirmware, false},
                                     {Button::RestoreComm, false},
                                     {Button::TestTracer, false},
                                     {Button::RefreshUSB, false},
                                     {Button::Exit, true}}));
    // Only Identify's own frames, exactly as Identify alone sends them.
    ControlRig alone("empty-cradle");
    alone.controller.click(Button::IdentifyTracer);
    ASSERT_EQ(rig.cradle.writes().size(), alone.cradle.writes().size());
    for (std::size_t i = 0; i < rig.cradle.writes().size(); ++i) {
        EXPECT_EQ(rig.cradle.writes()[i].bytes, alone.cradle.writes()[i].bytes) << i;
        EXPECT_EQ(rig.cradle.writes()[i].time, alone.cradle.writes()[i].time) << i;
    }
    EXPECT_EQ(rig.panel.textHistory[TextBox::Status], alone.panel.textHistory[TextBox::Status]);
    EXPECT_EQ(rig.listener.started,
              (std::vector<Operation>{Operation::Startup, Operation::Identify}));
    EXPECT_EQ(rig.last().outcome, Outcome::Failed);
    EXPECT_EQ(rig.panel.text(TextBox::Result), "FAIL");
    // A failed Identify leaves Exit, Test Tracer, Identify Tracer and Restore Comm enabled, and
    // the focus on Identify Tracer.
    EXPECT_EQ(FrontButtons(rig.panel), (ButtonStates{{Button::IdentifyTracer, true},
                                                    {Button::UpgradeFirmware, false},
                                                    {Button::RestoreComm, true},
                                                    {Button::TestTracer, true},
                                                    {Button::RefreshUSB, false},
                                                    {Button::Exit, true}}));
    EXPECT_EQ(rig.panel.focus, Button::IdentifyTracer);
}

// From the click on Test Tracer (its first tick comes 1.05 s later) to the end of the cycle, no
// other operation starts.
TEST(OneOperationAtATime, NothingStartsBetweenTheTestClickAndTheEndOfTheCycle) {
    ControlRig rig("healthy");
    rig.controller.click(Button::TestTracer);
    EXPECT_FALSE(rig.panel.isEnabled(Button::IdentifyTracer));
    EXPECT_FALSE(rig.panel.isEnabled(Button::TestTracer));
    rig.clock.advance(0.5);
    rig.controller.click(Button::IdentifyTracer);
    rig.clock.advance(4.0);
    rig.controller.click(Button::IdentifyTracer);
    rig.runWhileBusy();

    EXPECT_EQ(rig.listener.started,
              (std::vector<Operation>{Operation::Startup, Operation::TestCycle}));
    EXPECT_EQ(rig.last().outcome, Outcome::Passed);
    EXPECT_EQ(rig.panel.text(TextBox::Result), "PASS");
    EXPECT_EQ(FrontButtons(rig.panel), kConnectedIdle);
    EXPECT_EQ(rig.panel.focus, Button::TestTracer);
}

// Exit (or Ctrl-C) in the middle of an operation: the port is closed, nothing more goes on the
// wire, nothing more is shown or asked, and the operation is reported as interrupted.
TEST(EndingInTheMiddle, NothingRunsAfterExitOrCtrlC) {
    const struct {
        const char* name;
        const char* scenario;
        std::function<void(ControlRig&)> start;
        double at;  // seconds after the start
        bool exitClick;
        Operation operation;
    } cases[] = {
        {"Identify waiting for a silent tracer", "empty-cradle",
         [](ControlRig& r) { r.controller.click(Button::IdentifyTracer); }, 1.0, true,
         Operation::Identify},
        {"Identify asking about the battery", "reset",
         [](ControlRig& r) {
             r.panel.answers = {MsgAnswer::Yes};
             r.controller.click(Button::IdentifyTracer);
         },
         0.3, true, Operation::Identify},
        {"a test cycle counting down", "healthy",
         [](ControlRig& r) { r.controller.click(Button::TestTracer); }, 4.0, true,
         Operation::TestCycle},
        {"a test cycle, Ctrl-C", "healthy",
         [](ControlRig& r) { r.controller.click(Button::TestTracer); }, 1.3, false,
         Operation::TestCycle},
        {"an upgrade sending blocks", "needs-upgrade", StartUpgrade, 8.0, true,
         Operation::Upgrade},
        {"an upgrade, Ctrl-C", "needs-upgrade", StartUpgrade, 8.0, false, Operation::Upgrade},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlRig rig(c.scenario);
        double endedAt = -1.0;
        std::size_t messagesBefore = 0;
        std::size_t statusChangesBefore = 0;
        rig.clock.schedule(rig.clock.now() + c.at, [&] {
            endedAt = rig.clock.now();
            messagesBefore = rig.panel.messages.size();
            statusChangesBefore = rig.panel.textHistory[TextBox::Status].size();
            if (c.exitClick) {
                rig.controller.click(Button::Exit);
            } else {
                rig.interrupted = true;
            }
        });
        c.start(rig);
        rig.runWhileBusy(120.0);
        rig.clock.advance(30.0);

        ASSERT_GE(endedAt, 0.0) << "the operation ended before the test could end it";
        EXPECT_EQ(rig.framesFrom(endedAt), 0u);
        EXPECT_EQ(rig.panel.messages.size(), messagesBefore);
        EXPECT_EQ(rig.panel.textHistory[TextBox::Status].size(), statusChangesBefore);
        EXPECT_EQ(rig.last().operation, c.operation);
        EXPECT_EQ(rig.last().outcome, Outcome::Interrupted);
        EXPECT_FALSE(rig.controller.busy());
        EXPECT_FALSE(rig.panel.timerEnabled());
        EXPECT_EQ(rig.panel.ended, c.exitClick);
        if (c.exitClick) {
            EXPECT_EQ(rig.cradle.openHandles(), 0);
        }

        // Nothing starts any more.
        const std::size_t reports = rig.listener.ended.size();
        rig.controller.click(Button::IdentifyTracer);
        rig.clock.advance(10.0);
        EXPECT_EQ(rig.listener.ended.size(), reports);
        EXPECT_EQ(rig.framesFrom(endedAt), 0u);
    }
}

}  // namespace

namespace {

// What the result box shows when each operation's report is handed out.
struct VerdictWatch : OperationListener {
    explicit VerdictWatch(const FakePanel& panel) : panel(panel) {}
    void operationEnded(const OperationReport& report) override {
        seen.push_back({report.operation, report.outcome, panel.text(TextBox::Result),
                        panel.resultColour()});
    }
    struct Seen {
        Operation operation;
        Outcome outcome;
        std::string result;
        Rgb colour;
    };
    const FakePanel& panel;
    std::vector<Seen> seen;
};

}  // namespace

// No operation leaves a verdict that contradicts its report: SUCCESS or PASS on green for the
// good endings, FAIL on red for the others, an empty white box for a cancelled upgrade (which
// also clears the verdict of the Identify before it).
TEST(ControllerReports, TheResultBoxAgreesWithEveryOutcome) {
    const struct {
        const char* label;
        const char* scenario;
        std::function<void(ControlRig&)> act;
        Outcome outcome;
    } cases[] = {
        {"identify", "healthy", [](ControlRig& r) { r.controller.click(Button::IdentifyTracer); },
         Outcome::Succeeded},
        {"identify, no tracer", "empty-cradle",
         [](ControlRig& r) { r.controller.click(Button::IdentifyTracer); }, Outcome::Failed},
        {"identify, erased tracer", "erased",
         [](ControlRig& r) { r.controller.click(Button::IdentifyTracer); }, Outcome::Failed},
        {"upgrade cancelled", "needs-upgrade",
         [](ControlRig& r) {
             r.controller.click(Button::IdentifyTracer);
             r.panel.fileChoice.reset();
             r.controller.click(Button::UpgradeFirmware);
         },
         Outcome::Cancelled},
        {"upgrade of a file too short", "needs-upgrade",
         [](ControlRig& r) {
             r.controller.click(Button::IdentifyTracer);
             r.panel.fileChoice = r.folder.write("short.hex", ":00000001FF\r\n").string();
             r.controller.click(Button::UpgradeFirmware);
         },
         Outcome::Failed},
        {"upgrade, backup refused", "needs-upgrade",
         [](ControlRig& r) {
             r.cradle.tracer().refuseBackup(10);
             StartUpgrade(r);
         },
         Outcome::Failed},
        {"upgrade and its test run", "needs-upgrade",
         [](ControlRig& r) {
             StartUpgrade(r);
             r.runWhileBusy();
         },
         Outcome::Passed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ControlRig rig(c.scenario);
        VerdictWatch watch(rig.panel);
        rig.controller.addListener(watch);
        c.act(rig);
        ASSERT_FALSE(watch.seen.empty());
        const VerdictWatch::Seen& last = watch.seen.back();
        EXPECT_EQ(last.outcome, c.outcome);
        for (const VerdictWatch::Seen& s : watch.seen) {
            SCOPED_TRACE(OperationName(s.operation));
            if (s.operation == Operation::Startup || s.operation == Operation::RefreshUSB) continue;
            if (s.outcome == Outcome::Cancelled) {
                EXPECT_EQ(s.result, "");
                EXPECT_EQ(s.colour, colours::kWhite);
                continue;
            }
            EXPECT_EQ(s.result, VerdictWord(s.outcome));
            EXPECT_EQ(s.colour, IsGoodOutcome(s.outcome) ? colours::kGreen : colours::kRed);
        }
        // With no operation running, Exit is always there.
        EXPECT_TRUE(rig.panel.isEnabled(Button::Exit));
    }
}
