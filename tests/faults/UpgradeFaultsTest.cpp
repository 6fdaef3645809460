// A cable pull, a silent answer and a garbled answer at every transaction of a 401-block
// firmware upgrade, one upgrade per fault, in virtual time.

#include "faults/Afterwards.h"
#include "faults/FrameFault.h"
#include "firmware/FirmwareUpgrade.h"
#include "support/ButtonStates.h"
#include "support/HexFiles.h"
#include "support/Occurrences.h"
#include "sim/SimTracer.h"
#include "support/SimStation.h"
#include "testcycle/TestCycle.h"
#include "tracer/Identify.h"
#include "tracer/Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

const char* const kNotLoaded = "Firmware did not load successfully.  Please try again.";
const char* const kBackupFailed = "Tracer memory backup FAILED!  Firmware Load aborted!";

// 25,600 bytes at file address 0x8000 (tracer address 0x0000): 401 blocks.
constexpr std::size_t kImageSize = 25600;
constexpr std::uint16_t kFileAddress = 0x8000;
constexpr int kBlocks = 401;
// Backup, load mode on, the blocks, read-back, reboot, load mode off.
constexpr int kUpgradeFrames = kBlocks + 5;
// Transactions per test case, so that ctest can run the cases side by side.
constexpr int kSliceSize = 34;

const std::vector<std::uint8_t>& Image() {
    static const std::vector<std::uint8_t> image = hexfiles::RandomImage(kImageSize, 401);
    return image;
}

const std::string& HexText() {
    static const std::string text = hexfiles::DataRecords(Image(), kFileAddress) + hexfiles::EndRecord();
    return text;
}

// After a load that ended without success: Upgrade Firmware is offered again.
ButtonStates FailedLoad() {
    ButtonStates states = kConnectedIdle;
    states[Button::UpgradeFirmware] = true;
    return states;
}

// A station with the tracer that needs the upgrade, started and identified as an operator
// would before clicking "Upgrade Firmware"; the dialog will choose the 401-block file.
struct UpgradeRun {
    explicit UpgradeRun(Pacing pacing = Pacing::Standard) {
        sim.station.transactions.setPacing(pacing);
        FormLoad(sim.station);
        IdentifyTracer(sim.station);
        sim.panel.fileChoice = sim.folder.write("firmware.hex", HexText()).string();
        sim.panel.textHistory.clear();
    }

    bool tracerHoldsImage() {
        const auto& space = sim.cradle.tracer().firmware();
        return std::equal(Image().begin(), Image().end(), space.begin()) &&
               sim.cradle.tracer().reboots() > 0;
    }
    bool resultWasShown(const std::string& text) {
        const auto& shown = sim.panel.textHistory[TextBox::Result];
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }
    ButtonStates buttons() const {
        return ReadButtonStates([this](Button b) { return sim.panel.isEnabled(b); });
    }

    SimStation sim{"needs-upgrade"};
    TestCycle cycle{sim.station, [] { return 0.5; }};
    FirmwareUpgrade upgrade{sim.station, cycle};
};

// Clicks "Upgrade Firmware" with `fault` on transaction `index` and lets the test run that
// follows a completed load go to its end; checks the outcome and the window afterwards.
void RunUpgradeWithFault(WireFault fault, int index, Pacing pacing) {
    UpgradeRun run(pacing);
    FrameFault armed(run.sim.cradle, fault, index);
    run.upgrade.Click();

    ASSERT_TRUE(armed.struck()) << "the upgrade sent only " << armed.framesSeen() << " frames";
    const std::string label = std::string(pacing == Pacing::Fast ? "fast pacing, " : "") +
                              WireFaultName(fault) + " at transaction " + std::to_string(index) +
                              " (" + FrameName(armed.frames()[index]) + ")";
    FakePanel& panel = run.sim.panel;

    // In fast pacing the first failed exchange of the upgrade falls back, with one log entry.
    const int fallbacks = Occurrences(run.sim.folder.read("ErrLog.txt"), "Fast pacing");
    const char letter = static_cast<char>(armed.frames()[index][2]);
    if (pacing == Pacing::Fast && fault != WireFault::CablePull &&
        (letter == 'W' || letter == 'R' || letter == 'Q')) {
        EXPECT_EQ(fallbacks, 1) << label;
    } else {
        EXPECT_LE(fallbacks, pacing == Pacing::Fast ? 1 : 0) << label;
    }

    // The window as the upgrade leaves it.
    const std::string status = panel.text(TextBox::Status);
    const bool loaded = panel.timerEnabled();  // a completed load starts a test run
    if (loaded) {
        EXPECT_TRUE(run.resultWasShown("SUCCESS")) << label;
        EXPECT_EQ(run.buttons(), kConnectedIdle) << label;
    } else if (status == kNotLoaded) {
        EXPECT_EQ(panel.text(TextBox::Result), "FAIL") << label;
        EXPECT_EQ(run.buttons(), FailedLoad()) << label;
    } else if (status == kBackupFailed) {
        EXPECT_EQ(panel.text(TextBox::Result), "FAIL") << label;
        EXPECT_EQ(run.buttons(), kConnectedIdle) << label;
    } else {
        ADD_FAILURE() << label << ": the upgrade ended with the status '" << status << "'";
    }
    EXPECT_FALSE(panel.busy) << label;

    // The test run that follows a completed load.
    const double end = run.sim.clock.now() + 30.0;
    while (panel.timerEnabled() && run.sim.clock.now() < end) run.sim.clock.advance(0.25);
    EXPECT_FALSE(panel.timerEnabled()) << label << ": the test run did not end";

    if (run.resultWasShown("SUCCESS") || run.resultWasShown("PASS")) {
        EXPECT_TRUE(run.tracerHoldsImage()) << label << ": reported as loaded without the image";
    }
    // One lost or damaged acknowledgement of a block is made good by sending the block again.
    if (fault != WireFault::CablePull && armed.frames()[index][2] == 'W') {
        EXPECT_TRUE(run.resultWasShown("SUCCESS")) << label << ": " << status;
    }
    if (loaded) {
        EXPECT_EQ(run.buttons(), kConnectedIdle) << label << " after the test run";
    }

    ExpectUsableAfterwards(run.sim, label);
}

TEST(UpgradeFaults, WithoutAFaultTheUpgradeSendsItsTransactionsAndPasses) {
    UpgradeRun run;
    FrameFault none(run.sim.cradle, WireFault::Silence, -1);
    run.upgrade.Click();
    run.sim.clock.advance(20.0);

    // The follow-up test's frames come after the upgrade's.
    ASSERT_GE(none.framesSeen(), kUpgradeFrames);
    std::string letters;
    for (int i = 0; i < kUpgradeFrames; ++i) letters += static_cast<char>(none.frames()[i][2]);
    EXPECT_EQ(letters, "bQ" + std::string(kBlocks, 'W') + "RZQ");
    EXPECT_TRUE(run.resultWasShown("SUCCESS"));
    EXPECT_EQ(run.sim.panel.text(TextBox::Result), "PASS");
    EXPECT_TRUE(run.tracerHoldsImage());
}

struct Slice {
    WireFault fault;
    Pacing pacing;
    int first, last;  // transactions, both included
};

const char* PacingPrefix(Pacing pacing) { return pacing == Pacing::Fast ? "Fast_" : ""; }

void PrintTo(const Slice& s, std::ostream* os) {
    *os << PacingPrefix(s.pacing) << WireFaultName(s.fault) << " at transactions " << s.first
        << " to " << s.last;
}

std::vector<Slice> Slices() {
    std::vector<Slice> slices;
    for (Pacing pacing : {Pacing::Standard, Pacing::Fast}) {
        for (WireFault fault : {WireFault::CablePull, WireFault::Silence, WireFault::Garble}) {
            for (int first = 0; first < kUpgradeFrames; first += kSliceSize) {
                slices.push_back(
                    {fault, pacing, first, std::min(first + kSliceSize, kUpgradeFrames) - 1});
            }
        }
    }
    return slices;
}

class UpgradeFaultMatrix : public ::testing::TestWithParam<Slice> {};

TEST_P(UpgradeFaultMatrix, NeverReportsALoadWithoutTheImageAndLeavesTheWindowUsable) {
    const Slice& s = GetParam();
    for (int index = s.first; index <= s.last; ++index) {
        RunUpgradeWithFault(s.fault, index, s.pacing);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTransaction, UpgradeFaultMatrix, ::testing::ValuesIn(Slices()),
                         [](const ::testing::TestParamInfo<Slice>& info) {
                             char name[48];
                             std::snprintf(name, sizeof name, "%s%s_%03d_%03d",
                                           PacingPrefix(info.param.pacing),
                                           WireFaultName(info.param.fault), info.param.first,
                                           info.param.last);
                             return std::string(name);
                         });

}  // namespace
