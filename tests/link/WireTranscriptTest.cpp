// Every driver call of whole operations on the simulated tracer, in virtual time, compared line
// by line with the transcripts kept in link/transcripts/: what goes over the wire, when, and in
// which calls, stays exactly as recorded. To record them anew (after a deliberate change of the
// wire or of its timing), run the suite with TRACER_RECORD_TRANSCRIPTS=1, e.g.
//   TRACER_RECORD_TRANSCRIPTS=1 ./build/tests/test_link --gtest_filter='WireTranscript*'
// and commit the files it writes.

#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/VirtualClock.h"
#include "firmware/FirmwareUpgrade.h"
#include "link/DriverCall.h"
#include "sim/Scenarios.h"
#include "support/FakePanel.h"
#include "support/HexFiles.h"
#include "support/TranscriptRecorder.h"
#include "support/TempFolder.h"
#include "support/WatchedCradle.h"
#include "testcycle/TestCycle.h"
#include "tracer/Identify.h"
#include "tracer/Startup.h"
#include "tracer/Station.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#ifndef TRACER_TRANSCRIPT_DIR
#error "TRACER_TRANSCRIPT_DIR names the folder of the transcripts"
#endif

namespace {

// 4 blocks of firmware at file address 0x8000, in a file padded to the shortest accepted length.
constexpr std::size_t kImageSize = 200;
constexpr std::uint16_t kFileAddress = 0x8000;
constexpr std::size_t kShortestFile = 25000;
// Time enough for a whole test cycle (ten ticks of 1.05 s and the read-back).
constexpr double kCycleTime = 20.0;

// A station on the simulated cradle whose driver calls are recorded, with the test cycle and the
// upgrade a window would have.
struct Rig {
    Rig(const std::string& scenario, Pacing pacing)
        : localTime(clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0})),
          cradle(clock),
          recorder(cradle, clock),
          panel(clock),
          station(clock, panel, localTime, recorder, folder.path()),
          cycle(station, [] { return 0.5; }),
          upgrade(station, cycle) {
        LoadScenario(cradle, scenario, localTime.now());
        station.transactions.setPacing(pacing);
    }

    void step(const std::string& name, const std::function<void()>& action) {
        recorder.note(name);
        action();
    }
    void start() { step("start-up", [this] { FormLoad(station); }); }
    void identify() { step("identify", [this] { IdentifyTracer(station); }); }
    void testCycle() {
        step("test cycle", [this] {
            cycle.StartClick();
            clock.advance(kCycleTime);
        });
    }
    void chooseFirmware() {
        const std::string text =
            hexfiles::DataRecords(hexfiles::RandomImage(kImageSize, 7), kFileAddress) +
            hexfiles::EndRecord();
        panel.fileChoice = folder.write("firmware.hex", hexfiles::PadTo(text, kShortestFile)).string();
    }
    // Identified, then the upgrade and the test run that follows it.
    void upgradeFirmware() {
        start();
        identify();
        chooseFirmware();
        step("upgrade", [this] { upgrade.Click(); });
        step("follow-up test", [this] { clock.advance(kCycleTime); });
    }
    // From the next frame on, `fault` is applied to the answer of the frame numbered `index`
    // (0 = the next frame; a lone lead byte is not a frame).
    void onFrame(int index, std::function<void()> fault) {
        cradle.beforeWrite = [index, fault = std::move(fault),
                              seen = 0](const std::vector<std::uint8_t>& bytes) mutable {
            if (bytes.size() < 4) return;
            if (seen++ == index) fault();
        };
    }

    TempFolder folder;
    VirtualClock clock;
    ClockLocalTime localTime;
    WatchedCradle cradle;
    TranscriptRecorder recorder;
    FakePanel panel;
    Station station;
    TestCycle cycle;
    FirmwareUpgrade upgrade;
};

struct WireRun {
    const char* name;  // the transcript's file name without ".txt"
    const char* scenario;
    Pacing pacing;
    std::function<void(Rig&)> steps;
};

void PrintTo(const WireRun& run, std::ostream* os) { *os << run.name; }

const WireRun kRuns[] = {
    {"upgrade", "needs-upgrade", Pacing::Standard, [](Rig& r) { r.upgradeFirmware(); }},
    {"upgrade-fast", "needs-upgrade", Pacing::Fast, [](Rig& r) { r.upgradeFirmware(); }},
    // The answer to the second block comes with a wrong checksum.
    {"upgrade-garbled-answer", "needs-upgrade", Pacing::Standard,
     [](Rig& r) {
         r.start();
         r.identify();
         r.chooseFirmware();
         r.onFrame(3, [&r] { r.cradle.garbleAnswers(1); });
         r.step("upgrade", [&r] { r.upgrade.Click(); });
         r.step("follow-up test", [&r] { r.clock.advance(kCycleTime); });
     }},
    // The tracer falls silent from the second block on.
    {"upgrade-silent-tracer", "needs-upgrade", Pacing::Fast,
     [](Rig& r) {
         r.start();
         r.identify();
         r.chooseFirmware();
         r.onFrame(3, [&r] { r.cradle.dropAnswers(1000); });
         r.step("upgrade", [&r] { r.upgrade.Click(); });
     }},
    {"test-cycle", "healthy", Pacing::Standard,
     [](Rig& r) {
         r.start();
         r.testCycle();
     }},
    {"test-cycle-fast", "two-channel-temperature", Pacing::Fast,
     [](Rig& r) {
         r.start();
         r.testCycle();
     }},
    // A corrupt header restored from the tracer's backup at the start of a cycle.
    {"test-cycle-restore", "corrupt-header-backup", Pacing::Standard,
     [](Rig& r) {
         r.panel.answers = {MsgAnswer::Yes};
         r.start();
         r.testCycle();
     }},
    {"identify-restore-comm", "healthy", Pacing::Standard,
     [](Rig& r) {
         r.start();
         r.identify();
         r.step("restore comm", [&r] { RestoreComm(r.station); });
         r.step("RAM write", [&r] { RAMWrite(r.station); });
         r.step("refresh USB", [&r] { RefreshUSB(r.station); });
     }},
    // A tracer that reports a reset, and the operator says its battery is new.
    {"identify-battery-reset", "reset", Pacing::Fast,
     [](Rig& r) {
         r.panel.answers = {MsgAnswer::Yes};
         r.start();
         r.identify();
     }},
    // A write the driver refuses: the link recovers the interface and writes again.
    {"identify-write-recovery", "healthy", Pacing::Standard,
     [](Rig& r) {
         r.start();
         r.cradle.failCall(DriverCall::Write, 1);
         r.identify();
     }},
    // The cable comes out: the write's recovery lists, reloads the driver and gives up; with the
    // cable back, Refresh USB finds the cradle again.
    {"unplug-and-refresh", "healthy", Pacing::Standard,
     [](Rig& r) {
         r.start();
         r.cradle.setPlugged(false);
         r.identify();
         r.cradle.setPlugged(true);
         r.step("refresh USB", [&r] { RefreshUSB(r.station); });
         r.identify();
     }},
    {"start-up-two-interfaces", "two-interfaces", Pacing::Standard, [](Rig& r) { r.start(); }},
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string TranscriptFile(const WireRun& run) {
    return std::string(TRACER_TRANSCRIPT_DIR) + "/" + run.name + ".txt";
}

bool Recording() {
    const char* record = std::getenv("TRACER_RECORD_TRANSCRIPTS");
    return record != nullptr && std::string(record) == "1";
}

class WireTranscript : public ::testing::TestWithParam<WireRun> {};

TEST_P(WireTranscript, MatchesTheRecordedDriverCalls) {
    const WireRun& run = GetParam();
    Rig rig(run.scenario, run.pacing);
    run.steps(rig);
    const std::string file = TranscriptFile(run);

    if (Recording()) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << rig.recorder.text();
        ASSERT_TRUE(out.good()) << "cannot write " << file;
        return;
    }

    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no transcript " << file
                           << " (TRACER_RECORD_TRANSCRIPTS=1 records it)";
    std::ostringstream recorded;
    recorded << in.rdbuf();
    const std::vector<std::string> expected = Lines(recorded.str());
    const std::vector<std::string>& actual = rig.recorder.lines();

    const std::size_t common = std::min(expected.size(), actual.size());
    for (std::size_t i = 0; i < common; ++i) {
        ASSERT_EQ(actual[i], expected[i]) << file << ":" << i + 1 << " is the first differing line";
    }
    ASSERT_EQ(actual.size(), expected.size())
        << file << ": the runs part at line " << common + 1 << ", where "
        << (actual.size() > expected.size() ? "this run makes more calls: " + actual[common]
                                            : "the transcript goes on: " + expected[common]);
}

INSTANTIATE_TEST_SUITE_P(Runs, WireTranscript, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<WireRun>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
