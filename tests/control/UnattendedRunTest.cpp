#include "control/UnattendedRun.h"

#include "control/ControlRig.h"
#include "support/HexFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

bool Started(const ControlRig& rig, Operation operation) {
    const auto& started = rig.listener.started;
    return std::find(started.begin(), started.end(), operation) != started.end();
}

}  // namespace

// An operation run without an operator: an upgrade goes only as far as the Identify before it
// allows, and a tracer found again after it was done is left alone and not counted.
TEST(UnattendedRun, RunsTheOperationAsAnOperatorWould) {
    const struct kCase {
        const char* name;
        const char* scenario;
        Operation operation;
        bool putBack;  // the tracer in the cradle is the one just done
        std::optional<Outcome> outcome;
        Operation lastReported;
        bool upgradeStarted;
    } cases[] = {
        {"identify", "healthy", Operation::Identify, false, Outcome::Succeeded,
         Operation::Identify, false},
        {"test on the timer", "healthy", Operation::TestCycle, false, Outcome::Passed,
         Operation::TestCycle, false},
        {"upgrade not offered", "healthy", Operation::Upgrade, false, Outcome::Failed,
         Operation::Identify, false},
        {"upgrade of a tracer that does not answer", "empty-cradle", Operation::Upgrade, false,
         Outcome::Failed, Operation::Identify, false},
        {"upgrade with its test run", "needs-upgrade", Operation::Upgrade, false, Outcome::Passed,
         Operation::Upgrade, true},
        {"upgrade of a tracer put back", "needs-upgrade", Operation::Upgrade, true, std::nullopt,
         Operation::Identify, false},
    };
    for (const kCase& c : cases) {
        SCOPED_TRACE(c.name);
        ControlRig rig(c.scenario);
        rig.panel.fileChoice = hexfiles::UpgradeFile(rig.folder).string();
        std::string lastSerial;
        if (c.putBack) {
            rig.controller.click(Button::IdentifyTracer);
            lastSerial = rig.last().serialNumber;
            ASSERT_FALSE(lastSerial.empty());
        }
        int timerRuns = 0;
        const std::optional<Outcome> outcome = RunUnattended(
            rig.controller, c.operation,
            [&] {
                ++timerRuns;
                rig.runWhileBusy(120.0);
            },
            lastSerial);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_FALSE(rig.controller.busy());
        EXPECT_EQ(rig.last().operation, c.lastReported);
        EXPECT_EQ(Started(rig, Operation::Upgrade), c.upgradeStarted);
        const bool onTimer = c.operation == Operation::TestCycle || c.upgradeStarted;
        EXPECT_EQ(timerRuns, onTimer ? 1 : 0);
    }
}

TEST(UnattendedRun, AnInterruptedRunEndsInterrupted) {
    ControlRig rig("needs-upgrade");
    rig.interrupted = true;
    EXPECT_EQ(RunUnattended(rig.controller, Operation::Upgrade, [] {}),
              std::optional<Outcome>(Outcome::Interrupted));
    EXPECT_FALSE(Started(rig, Operation::Upgrade));
}
