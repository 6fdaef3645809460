#include "control/ServiceRecordRow.h"

#include "base/NumberFormat.h"

#include <filesystem>

namespace {
const char* RecordedName(Operation operation) {
    switch (operation) {
        case Operation::Identify: return "Identify";
        case Operation::RestoreComm: return "Restore Comm";
        case Operation::TestCycle: return "Test";
        case Operation::Upgrade: return "Upgrade";
        case Operation::Startup:
        case Operation::RefreshUSB:
        case Operation::RAMWrite: break;
    }
    return nullptr;
}

// SUCCESS, PASS or FAIL as the result box says it; "aborted" for an operation that ended
// without a verdict of its own; nothing for one that did not reach a tracer.
const char* RecordedResult(Outcome outcome) {
    switch (outcome) {
        case Outcome::Succeeded:
        case Outcome::Passed:
        case Outcome::Failed: return VerdictWord(outcome);
        case Outcome::Aborted:
        case Outcome::Interrupted: return "aborted";
        case Outcome::Cancelled:
        case Outcome::NoInterface:
        case Outcome::InterfaceInUse: break;
    }
    return nullptr;
}

std::string Reason(const OperationReport& report) {
    std::string reason = OutcomeName(report.outcome);
    if (!report.cause.empty()) reason += ": " + report.cause;
    return reason;
}

// The test run of an upgrade whose load completed, cut short: a row of its own.
ServiceEntry CutTestRun(const OperationReport& report, const ServiceEntry& upgrade) {
    ServiceEntry e;
    e.time = upgrade.time;
    e.station = upgrade.station;
    e.programVersion = upgrade.programVersion;
    e.operation = RecordedName(Operation::TestCycle);
    e.serialNumber = upgrade.serialNumber;
    e.tracerType = upgrade.tracerType;
    e.firmwareBefore = upgrade.firmwareAfter;
    e.result = upgrade.result;
    e.reason = upgrade.reason;
    e.batteryRemaining = upgrade.batteryRemaining;
    e.readings = upgrade.readings;
    if (report.testRunSeconds) e.durationSeconds = FormatFixed(*report.testRunSeconds, 1);
    return e;
}
}  // namespace

std::vector<ServiceEntry> ServiceRowsFor(const OperationReport& report,
                                         const ServiceRowContext& context) {
    const char* operation = RecordedName(report.operation);
    const char* result = RecordedResult(report.outcome);
    if (operation == nullptr || result == nullptr) return {};

    ServiceEntry e;
    e.time = context.time;
    e.station = context.station;
    e.programVersion = context.programVersion;
    e.operation = operation;
    e.serialNumber = report.serialNumber;
    if (!report.serialNumber.empty()) e.tracerType = context.tracerType;
    if (report.operation == Operation::Upgrade) {
        e.firmwareBefore = report.firmwareRevisionBefore;
        e.firmwareAfter = report.firmwareRevision;
    } else {
        e.firmwareBefore = report.firmwareRevision;
    }
    if (!report.hexFile.empty()) {
        e.hexFile = std::filesystem::u8path(report.hexFile).filename().u8string();
        if (report.hexSize) e.hexSize = std::to_string(*report.hexSize);
        e.hexSha256 = report.hexSha256;
    }
    e.result = result;
    e.reason = Reason(report);
    if (report.batteryRemaining) e.batteryRemaining = FormatFixed(*report.batteryRemaining, 1);
    if (report.readings) e.readings = std::to_string(*report.readings);
    e.durationSeconds = FormatFixed(report.durationSeconds, 1);
    const bool cutShort =
        report.outcome == Outcome::Aborted || report.outcome == Outcome::Interrupted;
    if (report.operation == Operation::Upgrade && report.testRunSeconds && cutShort) {
        return {e, CutTestRun(report, e)};
    }
    return {e};
}
