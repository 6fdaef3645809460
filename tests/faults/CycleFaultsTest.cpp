// A cable pull, a silent answer and a garbled answer at every transaction of a test cycle, one
// cycle per fault, in virtual time.

#include "faults/Afterwards.h"
#include "faults/FrameFault.h"
#include "sim/SimTracer.h"
#include "support/ButtonStates.h"
#include "support/Occurrences.h"
#include "support/SimStation.h"
#include "testcycle/TestCycle.h"
#include "tracer/Startup.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

const char* const kBatteryResetFailed = "Battery Reset Comm Fail; Aborting Test.";
const char* const kUnhandled = "Unhandled Error in Test Routine";

// A started station whose operator clicks "Test Tracer" and answers the battery question with
// `batteryAnswer`.
struct CycleRun {
    CycleRun(const std::string& scenario, MsgAnswer batteryAnswer, Pacing pacing) : sim(scenario) {
        sim.station.transactions.setPacing(pacing);
        FormLoad(sim.station);
        sim.panel.answers.assign(4, batteryAnswer);
        sim.panel.textHistory.clear();
    }

    // Clicks "Test Tracer" and lets the timer run until the cycle has ended.
    void run() {
        cycle.StartClick();
        const double end = sim.clock.now() + 60.0;
        while (sim.panel.timerEnabled() && sim.clock.now() < end) sim.clock.advance(0.25);
    }

    // The readings the window downloaded are those the tracer logged, channel by channel.
    bool downloadedReadingsWereLogged() {
        const TracerHeader& h = sim.station.header;
        const SimTracer& tracer = sim.cradle.tracer();
        const int channels = h.Info.ChannelCount == 2 ? 2 : 1;
        const auto count = static_cast<std::uint32_t>(h.Info.ReadingCount);
        if (count == 0 || count > tracer.readingsLogged()) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c) {
                const std::size_t at = SimTracer::kLogAddress + 2 * (i * channels + c);
                const float logged = static_cast<float>(tracer.memory()[at] | tracer.memory()[at + 1] << 8);
                const auto& raw = c == 0 ? h.RawReadings0 : h.RawReadings1;
                if (i >= raw.size() || raw[i] != logged) return false;
            }
        }
        return true;
    }

    SimStation sim;
    TestCycle cycle{sim.station, [] { return 0.5; }};
};

struct CycleCase {
    const char* scenario;
    MsgAnswer batteryAnswer;
    WireFault fault;
    Pacing pacing;
};

void PrintTo(const CycleCase& c, std::ostream* os) {
    *os << c.scenario << ", " << WireFaultName(c.fault)
        << (c.pacing == Pacing::Fast ? ", fast pacing" : "");
}

// The frames of a cycle without a fault, by their names.
std::vector<std::string> CycleFrames(const CycleCase& c) {
    CycleRun baseline(c.scenario, c.batteryAnswer, c.pacing);
    FrameFault none(baseline.sim.cradle, c.fault, -1);
    baseline.run();
    EXPECT_EQ(baseline.sim.panel.text(TextBox::Result), "PASS") << "without a fault";
    std::vector<std::string> names;
    for (const auto& frame : none.frames()) names.push_back(FrameName(frame));
    return names;
}

class CycleFaultMatrix : public ::testing::TestWithParam<CycleCase> {};

TEST_P(CycleFaultMatrix, NeverPassesWithoutTheLoggedReadingsAndLeavesTheWindowUsable) {
    const CycleCase& c = GetParam();
    const std::vector<std::string> transactions = CycleFrames(c);
    // Header read, backup query, programming, header read, log download at least.
    ASSERT_GE(transactions.size(), 5u);

    for (std::size_t index = 0; index < transactions.size(); ++index) {
        const std::string label = std::string(WireFaultName(c.fault)) + " at transaction " +
                                  std::to_string(index) + " (" + transactions[index] + ")";
        CycleRun run(c.scenario, c.batteryAnswer, c.pacing);
        FrameFault armed(run.sim.cradle, c.fault, static_cast<int>(index));
        run.run();
        ASSERT_TRUE(armed.struck()) << label;
        ASSERT_EQ(FrameName(armed.frames()[index]), transactions[index]) << label;

        FakePanel& panel = run.sim.panel;
        const std::string result = panel.text(TextBox::Result);
        const std::string status = panel.text(TextBox::Status);
        EXPECT_FALSE(panel.timerEnabled()) << label << ": the cycle did not end";
        if (result == "PASS") {
            EXPECT_TRUE(run.downloadedReadingsWereLogged()) << label << ": PASS without the readings";
        } else if (result != "FAIL") {
            // The one ending without a verdict.
            EXPECT_NE(status.find(kBatteryResetFailed), std::string::npos) << label << ": " << status;
        }
        EXPECT_EQ(status.find(kUnhandled), std::string::npos) << label << ": " << status;
        EXPECT_EQ(ReadButtonStates([&](Button b) { return panel.isEnabled(b); }), kConnectedIdle)
            << label;
        EXPECT_FALSE(panel.busy) << label;
        // The cycle is one operation: at most one fallback from fast pacing.
        EXPECT_LE(Occurrences(run.sim.folder.read("ErrLog.txt"), "Fast pacing"),
                  c.pacing == Pacing::Fast ? 1 : 0)
            << label;

        ExpectUsableAfterwards(run.sim, label);
    }
}

std::vector<CycleCase> Cases() {
    std::vector<CycleCase> cases;
    for (Pacing pacing : {Pacing::Standard, Pacing::Fast}) {
        for (WireFault fault : {WireFault::CablePull, WireFault::Silence, WireFault::Garble}) {
            cases.push_back({"healthy", MsgAnswer::No, fault, pacing});
            // The battery question answered Yes adds the battery reset's transactions.
            cases.push_back({"reset", MsgAnswer::Yes, fault, pacing});
            cases.push_back({"humidity", MsgAnswer::No, fault, pacing});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryTransaction, CycleFaultMatrix, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CycleCase>& info) {
                             return std::string(info.param.scenario) + "_" +
                                    WireFaultName(info.param.fault) +
                                    (info.param.pacing == Pacing::Fast ? "_Fast" : "");
                         });

}  // namespace
