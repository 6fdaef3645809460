// The service record's rows for every way an operation can end: each operation that reached a
// tracer leaves its row, with what was known when it ended, whether it ran to its end, was cut
// short by Ctrl-C or Exit, lost its cable or its tracer.

#include "base/UtcTime.h"
#include "control/BatchRun.h"
#include "control/ControlRig.h"
#include "control/ServiceRecordListener.h"
#include "support/HexFiles.h"
#include "support/Wire.h"
#include "platform/LockedAppendFile.h"
#include "sim/SimTechnician.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FixedUtcTime : UtcTime {
    double now() override { return 46188.5; }
};

using Bytes = std::vector<std::uint8_t>;
using Match = std::function<bool(const Bytes&)>;

bool IsLetter(const Bytes& b, char letter) { return frames::HasLetter(b, letter); }

// The controller on the simulated tracer with the service record's listener on it.
struct RecordRig {
    explicit RecordRig(const std::string& scenario) : rig(scenario) {
        record = std::make_unique<ServiceRecordListener>(ControllerProbe(rig.controller).station(),
                                                         utc, "bench-3");
        rig.controller.addListener(*record);
    }

    // Runs `action` once the `count`-th frame for which `match` holds (counted only after a
    // frame for which `after` held, when given) goes out.
    void onFrame(Match match, std::function<void()> action, int count = 1, Match after = {}) {
        rig.cradle.beforeWrite = [=, seenAfter = !after, left = count](const Bytes& b) mutable {
            if (!seenAfter) {
                seenAfter = after(b);
                return;
            }
            if (left > 0 && match(b) && --left == 0) action();
        };
    }

    std::vector<ServiceEntry> rows() {
        rig.controller.removeListener(*record);
        const std::filesystem::path file = record->record().file();
        record.reset();  // writes what is still queued
        return ReadServiceHistory(file).entries;
    }

    ControlRig rig;
    FixedUtcTime utc;
    std::unique_ptr<ServiceRecordListener> record;
};

void StartTest(ControlRig& rig) { rig.controller.click(Button::TestTracer); }

void StartUpgrade(ControlRig& rig) {
    rig.controller.click(Button::IdentifyTracer);
    rig.panel.fileChoice = hexfiles::UpgradeFile(rig.folder).string();
    rig.controller.click(Button::UpgradeFirmware);
}

// What a row must say; an empty reason prefix is not checked.
struct Row {
    const char* operation;
    const char* result;
    const char* serial;
    const char* before;
    const char* after;
    const char* reasonStart;
};

void ExpectRows(const std::vector<ServiceEntry>& rows, const std::vector<Row>& expected) {
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + rows[i].operation + " " +
                     rows[i].result + " " + rows[i].reason);
        EXPECT_EQ(rows[i].operation, expected[i].operation);
        EXPECT_EQ(rows[i].result, expected[i].result);
        EXPECT_EQ(rows[i].serialNumber, expected[i].serial);
        EXPECT_EQ(rows[i].firmwareBefore, expected[i].before);
        EXPECT_EQ(rows[i].firmwareAfter, expected[i].after);
        EXPECT_EQ(rows[i].reason.rfind(expected[i].reasonStart, 0), 0u) << rows[i].reason;
    }
}

enum class Ending { CtrlC, Exit, CablePulled, TracerSilent };

TEST(RecordedEndings, EveryOperationThatReachedATracerLeavesItsRow) {
    const Match headerRead = frames::IsHeaderRead;
    const Match programFrame = frames::IsProgramFrame;
    const Match logRead = frames::IsLogRead;
    const Match loadMode = [](const Bytes& b) { return IsLetter(b, 'Q'); };
    const Match block = [](const Bytes& b) { return IsLetter(b, 'W'); };
    const Match readBack = [](const Bytes& b) { return IsLetter(b, 'R'); };
    const Match reboot = [](const Bytes& b) { return IsLetter(b, 'Z'); };
    const Match any = [](const Bytes&) { return true; };
    const char* const serial = "VT300123";
    const char* const upgraded = "VT500456";

    // A load that did not complete leaves the tracer on its revision: Firmware After says so.
    const struct {
        const char* name;
        const char* scenario;
        std::function<void(ControlRig&)> start;
        Ending ending;
        Match at;      // the frame at which the ending comes (none: the operation's own end)
        int count;     // the how-many-th such frame
        Match after;   // counted only after this frame
        std::vector<Row> rows;
    } cases[] = {
        {"Ctrl-C at identify", "healthy",
         [](ControlRig& r) { r.controller.click(Button::IdentifyTracer); }, Ending::CtrlC,
         headerRead, 1, {}, {{"Identify", "aborted", "", "", "", "interrupted"}}},
        {"Ctrl-C at programming", "healthy", StartTest, Ending::CtrlC, programFrame, 1, {},
         {{"Test", "aborted", serial, "P", "", "interrupted: "}}},
        {"Ctrl-C in the countdown", "healthy", StartTest, Ending::CtrlC, headerRead, 1,
         programFrame, {{"Test", "aborted", serial, "P", "", "interrupted: "}}},
        {"Ctrl-C at the download", "healthy", StartTest, Ending::CtrlC, logRead, 1, {},
         {{"Test", "aborted", serial, "P", "", "interrupted: "}}},
        {"Ctrl-C at the upload", "needs-upgrade", StartUpgrade, Ending::CtrlC, block, 20, loadMode,
         {{"Identify", "SUCCESS", upgraded, "R", "", "succeeded: Tracer Identified."},
          {"Upgrade", "aborted", upgraded, "R", "R", "interrupted: "}}},
        {"Ctrl-C at the read-back", "needs-upgrade", StartUpgrade, Ending::CtrlC, readBack, 1,
         loadMode,
         {{"Identify", "SUCCESS", upgraded, "R", "", "succeeded: "},
          {"Upgrade", "aborted", upgraded, "R", "R", "interrupted: "}}},
        {"Ctrl-C at the reboot", "needs-upgrade", StartUpgrade, Ending::CtrlC, reboot, 1, {},
         {{"Identify", "SUCCESS", upgraded, "R", "", "succeeded: "},
          {"Upgrade", "aborted", upgraded, "R", "R", "interrupted: "}}},
        {"Ctrl-C in the follow-up test", "needs-upgrade", StartUpgrade, Ending::CtrlC,
         programFrame, 1, reboot,
         {{"Identify", "SUCCESS", upgraded, "R", "", "succeeded: "},
          {"Upgrade", "aborted", upgraded, "R", "S", "interrupted: "},
          {"Test", "aborted", upgraded, "S", "", "interrupted: "}}},
        {"Exit in the countdown", "healthy", StartTest, Ending::Exit, headerRead, 1, programFrame,
         {{"Test", "aborted", serial, "P", "", "interrupted: "}}},
        {"Exit in the follow-up test", "needs-upgrade", StartUpgrade, Ending::Exit, logRead, 1,
         reboot,
         {{"Identify", "SUCCESS", upgraded, "R", "", "succeeded: "},
          {"Upgrade", "aborted", upgraded, "R", "S", "interrupted: "},
          {"Test", "aborted", upgraded, "S", "", "interrupted: "}}},
        {"cable pulled in the countdown", "healthy", StartTest, Ending::CablePulled, programFrame,
         1, {}, {{"Test", "aborted", serial, "P", "", "aborted: "}}},
        {"tracer silent at the download", "healthy", StartTest, Ending::TracerSilent, logRead, 1,
         {}, {{"Test", "FAIL", serial, "P", "", "failed: "}}},
        {"a whole upgrade", "needs-upgrade", StartUpgrade, Ending::CtrlC, {}, 0, {},
         {{"Identify", "SUCCESS", upgraded, "R", "", "succeeded: "},
          {"Upgrade", "PASS", upgraded, "R", "S", "passed: "}}},
        {"a test without readings", "no-logging", StartTest, Ending::CtrlC, {}, 0, {},
         {{"Test", "FAIL", serial, "P", "", "failed: No Data Logged by Tracer."}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordRig r(c.scenario);
        ControlRig& rig = r.rig;
        if (c.at) {
            const Ending ending = c.ending;
            // The ending comes while the operation waits for the frame's answer.
            const auto end = [&rig, ending] {
                switch (ending) {
                    case Ending::CtrlC: rig.interrupted = true; break;
                    case Ending::Exit: rig.controller.click(Button::Exit); break;
                    case Ending::CablePulled: rig.cradle.setPlugged(false); break;
                    case Ending::TracerSilent: rig.cradle.dropAnswers(1000); break;
                }
            };
            r.onFrame(c.at, [&rig, end] { rig.clock.schedule(rig.clock.now() + 0.001, end); },
                      c.count, c.after);
        }
        c.start(rig);
        rig.runWhileBusy(300.0);
        EXPECT_FALSE(rig.controller.busy());
        ExpectRows(r.rows(), c.rows);
    }
}

// A production line's batch: the tray's tracers one after another, the technician's hands, and
// an ending in the middle of one tracer. The summary is what the record says of each tracer.
struct TrayEvents : BatchEvents {
    TrayEvents(ControlRig& rig, SimTechnician& technician) : rig(rig), technician(technician) {}
    void waiting(TracerWait) override {}
    void unitEnded(const BatchUnit& unit) override {
        units.push_back(unit);
        more = technician.resultSeen(rig.clock.now());
        if (afterUnit) afterUnit(unit);
    }
    bool moreToCome() override { return more; }

    ControlRig& rig;
    SimTechnician& technician;
    std::vector<BatchUnit> units;
    std::function<void(const BatchUnit&)> afterUnit;
    bool more = true;
};

TEST(RecordedEndings, ABatchSummaryIsWhatTheRecordSaysOfEachTracer) {
    const Match headerRead = frames::IsHeaderRead;
    const Match programFrame = frames::IsProgramFrame;
    const Match block = [](const Bytes& b) { return IsLetter(b, 'W'); };
    const Match loadMode = [](const Bytes& b) { return IsLetter(b, 'Q'); };
    enum class Hand { CtrlC, Pull, Swap };
    const struct {
        const char* name;
        std::vector<std::string> tray;
        Operation operation;
        Hand hand;
        Match at;
        Match after;
        BatchSummary summary;
        std::vector<Row> rows;
    } cases[] = {
        {"test, Ctrl-C in the second tracer's countdown", {"healthy", "no-logging", "humidity"},
         Operation::TestCycle, Hand::CtrlC, headerRead, programFrame,
         {1, 1, {"VT300124"}, true},
         {{"Test", "PASS", "VT300123", "P", "", "passed: "},
          {"Test", "aborted", "VT300124", "P", "", "interrupted: "}}},
        {"test, the second tracer pulled in its countdown", {"healthy", "healthy", "humidity"},
         Operation::TestCycle, Hand::Pull, headerRead, programFrame,
         {2, 1, {"VT300124"}, false},
         {{"Test", "PASS", "VT300123", "P", "", "passed: "},
          {"Test", "FAIL", "VT300124", "P", "", "failed: "},
          {"Test", "PASS", "VT330301", "P", "", "passed: "}}},
        {"test, the second tracer swapped in its countdown", {"healthy", "healthy"},
         Operation::TestCycle, Hand::Swap, headerRead, programFrame,
         {1, 1, {"VT300124"}, false},
         {{"Test", "PASS", "VT300123", "P", "", "passed: "},
          {"Test", "FAIL", "VT300124", "P", "", "failed: "}}},
        {"upgrade, Ctrl-C in the second tracer's upload", {"needs-upgrade", "needs-upgrade"},
         Operation::Upgrade, Hand::CtrlC, block, loadMode,
         {1, 1, {"VT500457"}, true},
         {{"Upgrade", "PASS", "VT500456", "R", "S", "passed: "},
          {"Upgrade", "aborted", "VT500457", "R", "R", "interrupted: "}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordRig r(c.tray.front());
        ControlRig& rig = r.rig;
        rig.panel.fileChoice = hexfiles::UpgradeFile(rig.folder).string();
        r.record->holdIdentifyForUpgrade(c.operation == Operation::Upgrade);
        // The tray, and a tracer of another serial number to swap in.
        std::vector<std::string> names = c.tray;
        names.push_back("two-channel-temperature");
        std::vector<SimTracer> tray = *ScenarioTray(names, rig.localTime.now());
        const SimTracer spare = tray.back();
        tray.pop_back();
        tray.erase(tray.begin());
        SimTechnician technician(rig.cradle, tray);
        TrayEvents events(rig, technician);
        // The hand comes in the second tracer.
        events.afterUnit = [&](const BatchUnit& unit) {
            if (unit.number != 1) return;
            const Hand hand = c.hand;
            r.onFrame(c.at, [&rig, &spare, hand] {
                rig.clock.schedule(rig.clock.now() + 0.001, [&rig, &spare, hand] {
                    switch (hand) {
                        case Hand::CtrlC: rig.interrupted = true; break;
                        case Hand::Pull: rig.cradle.setTracerPresent(false); break;
                        case Hand::Swap: rig.cradle.putTracerInAt(rig.clock.now(), spare); break;
                    }
                });
            }, 1, c.after);
        };
        const BatchSummary summary = RunBatch(rig.controller, c.operation,
                                              [&rig] { rig.runWhileBusy(300.0); }, events);
        EXPECT_EQ(summary.passed, c.summary.passed);
        EXPECT_EQ(summary.failed, c.summary.failed);
        EXPECT_EQ(summary.failedSerials, c.summary.failedSerials);
        EXPECT_EQ(summary.interrupted, c.summary.interrupted);
        ExpectRows(r.rows(), c.rows);
    }
}

double WallSecondsOf(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The window never waits on the record: while another program holds its lock, a row waits in
// memory and is written after a later operation.
TEST(RecordedEndings, ARowWaitsInMemoryWhileAnotherProgramHoldsTheRecord) {
    RecordRig r("healthy");
    ControlRig& rig = r.rig;
    auto other = std::make_unique<LockedAppendFile>();
    std::string error;
    ASSERT_TRUE(other->open(r.record->record().file(), error)) << error;

    const double identifyWall =
        WallSecondsOf([&] { rig.controller.click(Button::IdentifyTracer); });
    EXPECT_LT(identifyWall, 1.0);
    EXPECT_EQ(r.record->queued(), 1u);
    EXPECT_TRUE(rig.panel.messages.empty());

    other.reset();
    rig.controller.click(Button::IdentifyTracer);
    EXPECT_EQ(r.record->queued(), 0u);
    const std::vector<ServiceEntry> rows = r.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].operation, "Identify");
    EXPECT_EQ(rows[1].operation, "Identify");
}

// Looks at the record when the operation's end is reported and when the program ends.
struct RecordWatch : OperationListener {
    RecordWatch(ControlRig& rig, const std::filesystem::path& file) : rig(rig), file(file) {}
    void operationEnded(const OperationReport&) override { rowsAtEnd = Rows(); }
    void programEnding() override {
        openAtProgramEnd = rig.cradle.openHandles();
        rowsAtProgramEnd = Rows();
    }
    std::size_t Rows() const { return ReadServiceHistory(file).entries.size(); }

    ControlRig& rig;
    std::filesystem::path file;
    std::size_t rowsAtEnd = 0;
    std::size_t rowsAtProgramEnd = 0;
    int openAtProgramEnd = -1;
};

// Exit: the row is written once the devices are closed. While another program holds the
// record, the program still ends at once and the row is noted in the error log as lost.
TEST(RecordedEndings, ExitWritesTheRowAfterTheDevicesAreClosedAndNeverWaits) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "free");
        RecordRig r("healthy");
        ControlRig& rig = r.rig;
        RecordWatch watch(rig, r.record->record().file());
        rig.controller.addListener(watch);  // after the record's listener
        LockedAppendFile other;
        std::string error;
        if (locked) {
            ASSERT_TRUE(other.open(r.record->record().file(), error)) << error;
        }
        double exitWall = -1.0;
        rig.clock.schedule(rig.clock.now() + 4.0, [&] {
            exitWall = WallSecondsOf([&] { rig.controller.click(Button::Exit); });
        });
        rig.controller.click(Button::TestTracer);
        rig.runWhileBusy(60.0);
        EXPECT_TRUE(rig.panel.ended);
        EXPECT_GE(exitWall, 0.0);
        EXPECT_LT(exitWall, 1.0);
        EXPECT_EQ(watch.rowsAtEnd, 0u);
        EXPECT_EQ(watch.openAtProgramEnd, 0);
        EXPECT_EQ(r.record->queued(), 0u);
        rig.controller.removeListener(watch);
        other.close();
        const std::vector<ServiceEntry> rows = r.rows();
        if (locked) {
            EXPECT_TRUE(rows.empty());
            const std::string log = rig.folder.read("ErrLog.txt");
            EXPECT_NE(log.find("locked by another program; row lost: "), std::string::npos) << log;
            EXPECT_NE(log.find(",Test,VT300123,"), std::string::npos) << log;
        } else {
            EXPECT_EQ(watch.rowsAtProgramEnd, 1u);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].result, "aborted");
        }
    }
}

// A record that cannot be written: one warning a run, every lost row in the error log.
TEST(RecordedEndings, ARecordThatCannotBeWrittenWarnsOnceARun) {
    RecordRig r("healthy");
    ControlRig& rig = r.rig;
    std::filesystem::create_directories(r.record->record().file());  // a folder in its place
    for (int i = 0; i < 3; ++i) rig.controller.click(Button::IdentifyTracer);
    ASSERT_EQ(rig.panel.messages.size(), 1u);
    EXPECT_EQ(rig.panel.messages[0].title, "Service Record");
    EXPECT_NE(rig.panel.messages[0].text.find(r.record->record().file().u8string()),
              std::string::npos);
    const std::string log = rig.folder.read("ErrLog.txt");
    std::size_t lost = 0;
    for (std::size_t at = log.find("row lost"); at != std::string::npos;
         at = log.find("row lost", at + 1)) {
        ++lost;
    }
    EXPECT_EQ(lost, 3u);
    EXPECT_NE(log.find("Sub = AppendRow"), std::string::npos);
}

}  // namespace
