#include "record/FleetHistory.h"

FleetRead ReadFleetHistory(const std::string& uri, const RecordsDatabase::Filter& filter,
                           const std::function<void(const ServiceEntry&)>& onEntry) {
    FleetRead result;
    const auto db = RecordsDatabase::connect(uri, true, result.status, result.error);
    if (!db) return result;
    if (!db->read(filter, onEntry, result.error)) result.status = RecordsDatabase::Status::Failed;
    return result;
}
