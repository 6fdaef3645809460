#include "control/ServiceRecordListener.h"

#include "base/ErrorLog.h"
#include "base/NumberFormat.h"
#include "base/Panel.h"
#include "base/UtcTime.h"
#include "control/ServiceRecordRow.h"
#include "firmware/FirmwareUpgrade.h"
#include "platform/LockedAppendFile.h"
#include "record/RowId.h"
#include "tracer/Station.h"

namespace {
const char* const kLogModule = "ServiceRecord";
const char* const kLogProcedure = "AppendRow";
const char* const kWarningTitle = "Service Record";
const char* const kWarningBefore = "The service record could not be written to ";
const char* const kWarningAfter = ". The operation itself is not affected.";
}  // namespace

ServiceRecordListener::ServiceRecordListener(Station& station, UtcTime& utcTime,
                                             std::string hostName, bool simulated)
    : station_(station),
      utcTime_(utcTime),
      hostName_(std::move(hostName)),
      record_(ServiceRecord::besideErrorLog(station.log, simulated)) {}

ServiceRecordListener::~ServiceRecordListener() {
    releaseHeld();
    writeAllOrLose(LockedAppendFile::kLockWaitSeconds);
}

void ServiceRecordListener::operationStarted(Operation operation) {
    startedAt_ = std::chrono::steady_clock::now();
    if (operation != Operation::Upgrade) releaseHeld();
}

void ServiceRecordListener::operationEnded(const OperationReport& report) {
    ServiceRowContext context;
    context.time = FormatIsoUtc(utcTime_.now());
    context.station = hostName_;
    context.programVersion = ProgramVersionText();
    context.tracerType = ModelName(station_.header.TracerType);
    if (context.tracerType.empty()) context.tracerType = std::to_string(station_.header.TracerType);
    std::vector<ServiceEntry> rows = ServiceRowsFor(report, context);
    for (ServiceEntry& row : rows) row.id = NewRowId();  // kept however long the row waits
    if (record_.simulated()) {
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - startedAt_;
        for (ServiceEntry& row : rows) row.durationSeconds = FormatFixed(wall.count(), 1);
    }
    if (report.operation == Operation::Upgrade && !rows.empty()) heldIdentify_.reset();
    releaseHeld();
    if (holdIdentify_ && report.operation == Operation::Identify && rows.size() == 1) {
        heldIdentify_ = rows.front();
        return;
    }
    for (ServiceEntry& row : rows) queue_.push_back(std::move(row));
    // On Exit the rows wait until the devices are closed.
    if (!report.endsProgram) writeQueued(kLockWaitSeconds);
}

void ServiceRecordListener::programEnding() {
    releaseHeld();
    writeAllOrLose(kLockWaitSeconds);
}

void ServiceRecordListener::releaseHeld() {
    if (!heldIdentify_) return;
    queue_.push_back(std::move(*heldIdentify_));
    heldIdentify_.reset();
    writeQueued(kLockWaitSeconds);
}

void ServiceRecordListener::writeQueued(double lockWaitSeconds) {
    while (!queue_.empty()) {
        std::string error;
        const ServiceRecord::Append written = record_.append(queue_.front(), error, lockWaitSeconds);
        if (written == ServiceRecord::Append::Busy) return;  // tried again later
        const ServiceEntry row = std::move(queue_.front());
        queue_.pop_front();
        if (written == ServiceRecord::Append::Written) continue;
        lose(row, error);
        if (warned_) continue;
        // Once a run: the operator learns it, the log keeps every row.
        warned_ = true;
        station_.panel.showMessage(
            kWarningBefore + record_.file().u8string() + " (" + error + ")" + kWarningAfter,
            kWarningTitle, MsgIcon::Critical, MsgButtons::Ok);
    }
}

void ServiceRecordListener::writeAllOrLose(double lockWaitSeconds) {
    writeQueued(lockWaitSeconds);
    while (!queue_.empty()) {
        lose(queue_.front(), "locked by another program");
        queue_.pop_front();
    }
}

void ServiceRecordListener::lose(const ServiceEntry& row, const std::string& why) {
    station_.log.LogError(kLogModule, kLogProcedure, 0,
                          record_.file().u8string() + ": " + why + "; row lost: " +
                              LogExcerpt(record_.row(row)));
}
