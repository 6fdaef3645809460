#include "support/HexFiles.h"
#include "firmware/UpgradeFixture.h"

#include <gtest/gtest.h>

#include <ostream>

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
    ASSERT_TRUE(sim.station.window.FirmwareLoaded);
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
    ASSERT_TRUE(sim.station.window.FirmwareLoaded);
    runFollowUpTest();
    EXPECT_EQ(sim.panel.text(TextBox::Result), "PASS");
    EXPECT_FALSE(sim.station.window.FirmwareLoaded);
    EXPECT_EQ(sim.panel.text(TextBox::Status).find("after firmware load"), std::string::npos);
}

}  // namespace
