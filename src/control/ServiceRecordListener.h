#pragma once

#include "control/Operation.h"
#include "record/ServiceRecord.h"

#include <optional>
#include <string>

class UtcTime;
struct Station;

// Appends a row to the service record beside the station's error log for every operation that
// reached a tracer. A row that cannot be written shows one warning and is noted in the error
// log; the operation is not affected.
class ServiceRecordListener : public OperationListener {
public:
    ServiceRecordListener(Station& station, UtcTime& utcTime, std::string hostName);
    // Writes an Identify row still held back.
    ~ServiceRecordListener() override;
    ServiceRecordListener(const ServiceRecordListener&) = delete;
    ServiceRecordListener& operator=(const ServiceRecordListener&) = delete;

    // For a front end that identifies the tracer as the first step of an upgrade: an Identify's
    // row is held back, dropped when the upgrade that follows gets a row of its own, and written
    // when anything else follows (or nothing).
    void holdIdentifyForUpgrade(bool hold) { holdIdentify_ = hold; }

    void operationStarted(Operation operation) override;
    void operationEnded(const OperationReport& report) override;

    const ServiceRecord& record() const { return record_; }

private:
    Station& station_;
    UtcTime& utcTime_;
    std::string hostName_;
    ServiceRecord record_;
    bool holdIdentify_ = false;
    std::optional<ServiceEntry> heldIdentify_;

    void writeHeld();
};
