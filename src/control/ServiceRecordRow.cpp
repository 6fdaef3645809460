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

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}
}  // namespace

std::optional<ServiceEntry> ServiceRowFor(const OperationReport& report,
                                          const ServiceRowContext& context) {
    const char* operation = RecordedName(report.operation);
    const char* result = RecordedResult(report.outcome);
    if (operation == nullptr || result == nullptr) return std::nullopt;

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
    e.reason = FirstLine(report.status);
    if (report.batteryRemaining) e.batteryRemaining = FormatFixed(*report.batteryRemaining, 1);
    if (report.readings) e.readings = std::to_string(*report.readings);
    e.durationSeconds = FormatFixed(report.durationSeconds, 1);
    return e;
}
