#pragma once

#include "record/RecordsDatabase.h"

#include <functional>
#include <string>

// How reading the fleet's history went.
struct FleetRead {
    RecordsDatabase::Status status = RecordsDatabase::Status::Ready;
    std::string error;  // why not
    bool ok() const { return status == RecordsDatabase::Status::Ready && error.empty(); }
};

// Every station's rows from the records database at `uri`, newest first (or oldest first when
// the filter says so), streamed to `onEntry`
// (each with its station and id): those of one tracer and from one day on when the filter says
// so. Memory stays bounded whatever the number of rows.
FleetRead ReadFleetHistory(const std::string& uri, const RecordsDatabase::Filter& filter,
                           const std::function<void(const ServiceEntry&)>& onEntry);
