#include "support/HexFiles.h"
#include "firmware/UpgradeFixture.h"
#include "tracer/Identify.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <functional>

namespace {

const char* const kAdvice =
    "Tracer did not test successfully after firmware load.\r\n"
    "You can manually test the tracer again to see if the new Revsion loaded.\r\n"
    "You can try loading again if desired.\r\n"
    "If the battery is old, replacing it\r\n"
    "may help stabilize communications.\r\n";

struct FailCase {
    const char* label;
    std::function<void(SimStation&)> afterLoad;  // makes the test run fail
    const char* testLine;                                         // the test's own last line
};

// Test names and failure messages show the case by its label.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.label; }

class FollowUpFail : public UpgradeFixture, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FollowUpFail, AdviceFollowsTheTestsOwnLines) {
    const FailCase& c = GetParam();
    chooseHandMadeFile(hexfiles::RandomImage(640, 4), 0x8000);
    upgrade.Click();
    ASSERT_TRUE(sim.station.operatorState.FirmwareLoaded);
    c.afterLoad(sim);

    runFollowUpTest();

    ASSERT_EQ(sim.panel.text(TextBox::Result), "FAIL");
    const auto& history = statusHistory();
    ASSERT_GE(history.size(), 2u);
    const std::string& testText = history[history.size() - 2];
    EXPECT_NE(testText.find(c.testLine), std::string::npos) << testText;
    EXPECT_EQ(history.back(), testText + "\r\n" + kAdvice);

    // A later test run is the operator's own: no advice is added to it.
    sim.cradle.setTracerPresent(true);
    cycle.StartClick();
    runFollowUpTest();
    EXPECT_EQ(sim.panel.text(TextBox::Status).find("after firmware load"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FollowUpFail,
    ::testing::Values(
        FailCase{"nothing_logged",
                 [](SimStation& s) { s.cradle.tracer().setLoggingEnabled(false); },
                 "No Data Logged by Tracer.\r\nAborting Test."},
        FailCase{"tracer_silent",
                 [](SimStation& s) { s.cradle.setTracerPresent(false); },
                 " Communcation Error.  Aborting Test."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UpgradeFixture, PassingFollowUpTestClearsFirmwareLoaded) {
    chooseHandMadeFile(hexfiles::RandomImage(640, 6), 0x8000);
    upgrade.Click();
    ASSERT_TRUE(sim.station.operatorState.FirmwareLoaded);
    runFollowUpTest();
    EXPECT_EQ(sim.panel.text(TextBox::Result), "PASS");
    EXPECT_FALSE(sim.station.operatorState.FirmwareLoaded);
    EXPECT_EQ(sim.panel.text(TextBox::Status).find("after firmware load"), std::string::npos);
}

}  // namespace

namespace {

// Test Tracer clicked just before Upgrade Firmware: the test's first step must not run in the
// middle of the backup and the upload, and only the test run that follows the load is started.
// (A tracer that answers both leads, switched to the alternative one by Restore Comm, is offered
// the upgrade and still takes the backup after the test's click has cleared that switch.)
TEST(UpgradeAfterTestClick, TheTestsFirstStepDoesNotRunDuringTheLoad) {
    SimStation sim("healthy");
    ASSERT_TRUE(sim.open());
    sim.station.header.TracerType = kTracerTypeVANTO;
    TestCycle cycle(sim.station, [] { return 0.5; });
    FirmwareUpgrade upgrade(sim.station, cycle);
    IdentifyTracer(sim.station);
    RestoreComm(sim.station);
    IdentifyTracer(sim.station);
    ASSERT_TRUE(sim.panel.isEnabled(Button::UpgradeFirmware));
    const auto image = hexfiles::RandomImage(640, 8);
    sim.panel.fileChoice = sim.folder.write("fw.hex", hexfiles::PadTo(hexfiles::DataRecords(image, 0x8000) +
                                                                           hexfiles::EndRecord(),
                                                                       25000))
                               .string();

    cycle.StartClick();
    upgrade.Click();

    ASSERT_TRUE(sim.station.operatorState.FirmwareLoaded);
    const auto& history = sim.panel.textHistory[TextBox::Status];
    const auto completed =
        std::find(history.begin(), history.end(), "New Firmware Load Completed Sucessfully!");
    ASSERT_NE(completed, history.end());
    for (auto it = history.begin(); it != completed; ++it) {
        EXPECT_EQ(it->find("Looking for Tracer to Test..."), std::string::npos) << *it;
    }
    sim.clock.advance(20.0);
    EXPECT_EQ(sim.panel.text(TextBox::Result), "PASS");
}

// The report belongs to the test run that follows the load: a test the operator starts before
// that run ended (here after Identify stopped its timer) is the operator's own.
TEST_F(UpgradeFixture, ALaterTestOfTheOperatorGetsNoFollowUpLines) {
    chooseHandMadeFile(hexfiles::RandomImage(640, 9), 0x8000);
    upgrade.Click();
    ASSERT_TRUE(sim.station.operatorState.FirmwareLoaded);
    sim.panel.setTimerEnabled(false);  // the follow-up run never reaches its end
    sim.cradle.setTracerPresent(false);
    cycle.StartClick();
    runFollowUpTest();
    EXPECT_EQ(sim.panel.text(TextBox::Result), "FAIL");
    EXPECT_EQ(sim.panel.text(TextBox::Status).find("after firmware load"), std::string::npos)
        << sim.panel.text(TextBox::Status);
}

}  // namespace
