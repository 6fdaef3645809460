#include "control/ServiceRecordListener.h"

#include "base/ErrorLog.h"
#include "base/UtcTime.h"
#include "control/ServiceRecordRow.h"
#include "firmware/FirmwareUpgrade.h"
#include "tracer/Station.h"

ServiceRecordListener::ServiceRecordListener(Station& station, UtcTime& utcTime,
                                             std::string hostName)
    : station_(station),
      utcTime_(utcTime),
      hostName_(std::move(hostName)),
      record_(ServiceRecord::besideErrorLog(station.log)) {}

void ServiceRecordListener::operationEnded(const OperationReport& report) {
    ServiceRowContext context;
    context.time = FormatIsoUtc(utcTime_.now());
    context.station = hostName_;
    context.programVersion = ProgramVersionText();
    context.tracerType = ModelName(station_.header.TracerType);
    if (context.tracerType.empty()) context.tracerType = std::to_string(station_.header.TracerType);
    const std::optional<ServiceEntry> row = ServiceRowFor(report, context);
    if (report.operation == Operation::Upgrade && row) heldIdentify_.reset();
    writeHeld();
    if (!row) return;
    if (holdIdentify_ && report.operation == Operation::Identify) {
        heldIdentify_ = row;
        return;
    }
    record_.append(*row, station_.log, station_.panel);
}

ServiceRecordListener::~ServiceRecordListener() { writeHeld(); }

void ServiceRecordListener::operationStarted(Operation operation) {
    if (operation != Operation::Upgrade) writeHeld();
}

void ServiceRecordListener::writeHeld() {
    if (!heldIdentify_) return;
    const ServiceEntry row = std::move(*heldIdentify_);
    heldIdentify_.reset();
    record_.append(row, station_.log, station_.panel);
}
