#pragma once

#include "control/Operation.h"
#include "record/ServiceRecord.h"

#include <string>

class UtcTime;
struct Station;

// Appends a row to the service record beside the station's error log for every operation that
// reached a tracer. A row that cannot be written shows one warning and is noted in the error
// log; the operation is not affected.
class ServiceRecordListener : public OperationListener {
public:
    ServiceRecordListener(Station& station, UtcTime& utcTime, std::string hostName);

    void operationEnded(const OperationReport& report) override;

    const ServiceRecord& record() const { return record_; }

private:
    Station& station_;
    UtcTime& utcTime_;
    std::string hostName_;
    ServiceRecord record_;
};
