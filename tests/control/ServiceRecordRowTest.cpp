#include "control/ServiceRecordRow.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

const ServiceRowContext kContext{"2026-06-15T08:00:00Z", "bench-3", "1.0.1", "VANTO"};

// The one row of a report, or nothing.
std::optional<ServiceEntry> RowFor(const OperationReport& report) {
    const std::vector<ServiceEntry> rows = ServiceRowsFor(report, kContext);
    EXPECT_LE(rows.size(), 1u);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

TEST(ServiceRecordRowTest, OnlyOperationsThatReachedATracerGetARow) {
    struct Case {
        Operation operation;
        Outcome outcome;
        const char* recorded;  // the operation's name in the row, or nothing
        const char* result;
    };
    const Case cases[] = {
        {Operation::Identify, Outcome::Succeeded, "Identify", "SUCCESS"},
        {Operation::Identify, Outcome::Failed, "Identify", "FAIL"},
        {Operation::RestoreComm, Outcome::Succeeded, "Restore Comm", "SUCCESS"},
        {Operation::TestCycle, Outcome::Passed, "Test", "PASS"},
        {Operation::TestCycle, Outcome::Aborted, "Test", "aborted"},
        {Operation::Upgrade, Outcome::Succeeded, "Upgrade", "SUCCESS"},
        {Operation::Upgrade, Outcome::Interrupted, "Upgrade", "aborted"},
        {Operation::Upgrade, Outcome::Cancelled, nullptr, nullptr},  // the file dialog
        {Operation::Identify, Outcome::NoInterface, nullptr, nullptr},
        {Operation::TestCycle, Outcome::InterfaceInUse, nullptr, nullptr},
        {Operation::Startup, Outcome::Succeeded, nullptr, nullptr},
        {Operation::RefreshUSB, Outcome::Succeeded, nullptr, nullptr},
        {Operation::RAMWrite, Outcome::Succeeded, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        OperationReport report;
        report.operation = c.operation;
        report.outcome = c.outcome;
        const auto row = RowFor(report);
        ASSERT_EQ(row.has_value(), c.recorded != nullptr)
            << OperationName(c.operation) << " " << OutcomeName(c.outcome);
        if (!row) continue;
        EXPECT_EQ(row->operation, c.recorded);
        EXPECT_EQ(row->result, c.result);
    }
}

TEST(ServiceRecordRowTest, AnUpgradesRowCarriesBothRevisionsAndTheFile) {
    OperationReport report;
    report.operation = Operation::Upgrade;
    report.outcome = Outcome::Succeeded;
    report.serialNumber = "VT500456";
    report.status = "New Firmware Load Completed Sucessfully!\r\nTracer: VT500456 Results:";
    report.cause = "New Firmware Load Completed Sucessfully!";
    report.batteryRemaining = 69.04;
    report.firmwareRevisionBefore = "R";
    report.firmwareRevision = "S";
    report.readings = 3;
    report.hexFile = "/srv/firmware/VT5 rev S.hex";
    report.hexSize = 70912;
    report.hexSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    report.durationSeconds = 312.44;

    const auto row = RowFor(report);
    ASSERT_TRUE(row);
    ServiceEntry expected;
    expected.time = "2026-06-15T08:00:00Z";
    expected.station = "bench-3";
    expected.programVersion = "1.0.1";
    expected.operation = "Upgrade";
    expected.serialNumber = "VT500456";
    expected.tracerType = "VANTO";
    expected.firmwareBefore = "R";
    expected.firmwareAfter = "S";
    expected.hexFile = "VT5 rev S.hex";
    expected.hexSize = "70912";
    expected.hexSha256 = report.hexSha256;
    expected.result = "SUCCESS";
    expected.reason = "succeeded: New Firmware Load Completed Sucessfully!";
    expected.batteryRemaining = "69.0";
    expected.readings = "3";
    expected.durationSeconds = "312.4";
    EXPECT_EQ(*row, expected);
}

TEST(ServiceRecordRowTest, FiguresNotLearnedStayEmpty) {
    // An Identify that no tracer answered.
    OperationReport report;
    report.operation = Operation::Identify;
    report.outcome = Outcome::Failed;
    report.status = "No Response from Tracer.\r\n\r\nCheck the battery.";
    report.cause = "No Response from Tracer.";
    report.durationSeconds = 7.26;
    const auto row = RowFor(report);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->serialNumber, "");
    EXPECT_EQ(row->tracerType, "");
    EXPECT_EQ(row->firmwareBefore, "");
    EXPECT_EQ(row->hexFile, "");
    EXPECT_EQ(row->batteryRemaining, "");
    EXPECT_EQ(row->readings, "");
    EXPECT_EQ(row->reason, "failed: No Response from Tracer.");
    EXPECT_EQ(row->durationSeconds, "7.3");
}

// An upgrade whose load completed but whose test run was cut short: the upgrade's row with the
// revision told after the load, and the test run's own.
TEST(ServiceRecordRowTest, ACutTestRunAfterACompletedLoadIsARowOfItsOwn) {
    OperationReport report;
    report.operation = Operation::Upgrade;
    report.outcome = Outcome::Interrupted;
    report.serialNumber = "VT500456";
    report.cause = "Acquiring Data...";
    report.firmwareRevisionBefore = "R";
    report.firmwareRevision = "S";
    report.hexFile = "S.hex";
    report.durationSeconds = 300.0;
    report.testRunSeconds = 4.04;
    const std::vector<ServiceEntry> rows = ServiceRowsFor(report, kContext);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].operation, "Upgrade");
    EXPECT_EQ(rows[0].firmwareBefore, "R");
    EXPECT_EQ(rows[0].firmwareAfter, "S");
    EXPECT_EQ(rows[0].durationSeconds, "300.0");
    EXPECT_EQ(rows[1].operation, "Test");
    EXPECT_EQ(rows[1].firmwareBefore, "S");
    EXPECT_EQ(rows[1].hexFile, "");
    EXPECT_EQ(rows[1].durationSeconds, "4.0");
    for (const ServiceEntry& row : rows) {
        EXPECT_EQ(row.result, "aborted");
        EXPECT_EQ(row.reason, "interrupted: Acquiring Data...");
        EXPECT_EQ(row.serialNumber, "VT500456");
    }
    // Run to its end, the test run's verdict is the upgrade's: one row.
    report.outcome = Outcome::Passed;
    EXPECT_EQ(ServiceRowsFor(report, kContext).size(), 1u);
}

}  // namespace
