/*
 * Hands the reading to ReadFleetHistory and turns a failed status into one line of error text.
 */
#include "report/FleetRecordSource.h"

#include "record/FleetHistory.h"

std::string FleetRecordSource::description() const {
    return "every station's rows in the records database";
}

bool FleetRecordSource::read(const std::function<void(const ServiceEntry&)>& onEntry,
                             std::string& error) {
    RecordsDatabase::Filter filter;
    // ReportAggregation closes a day once newer ones arrive, so the first-pass yield depends on
    // this order.
    filter.oldestFirst = true;
    const FleetRead read = ReadFleetHistory(uri_, filter, onEntry);
    if (read.ok()) return true;
    error = std::string("records database ") + RecordsDatabaseStatusText(read.status) +
            (read.error.empty() ? std::string() : ": " + read.error);
    return false;
}
