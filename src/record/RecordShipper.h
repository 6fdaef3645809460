#pragma once

#include "record/RecordsDatabase.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>

// Ships the rows of a service record that the records database does not have yet, in order,
// a batch at a time, noting after each batch how far it got (ShipState). A row the database has
// already is passed over there, so a state file lost or damaged costs a re-send, never a
// duplicate. The record itself is only read. A last row without its line end (being written,
// or cut short) waits for the next shipment.
struct ShipOptions {
    std::size_t batchRows = 1000;
    bool simulated = false;  // the record of simulated runs (its rows marked so)
    // Set from another thread to stop after the batch under way.
    const std::atomic<bool>* stop = nullptr;
};

struct ShipResult {
    RecordsDatabase::Status status = RecordsDatabase::Status::Ready;
    std::string error;          // why the shipment stopped short
    std::size_t sent = 0;       // rows given to the database
    std::size_t inserted = 0;   // of them, rows it did not have
    bool resent = false;        // the state file did not match the record: shipped from the start
    bool ok() const { return status == RecordsDatabase::Status::Ready && error.empty(); }
};

// `shippedAt` is the time written into the state file after each batch.
ShipResult ShipRecord(const std::filesystem::path& record, const std::string& uri,
                      const std::string& shippedAt, const ShipOptions& options = {});

// What `records status` tells of a record: rows not shipped yet, and the last shipment.
struct ShipBacklog {
    std::size_t waiting = 0;
    std::string lastShipment;  // empty: none noted
    bool stateMatches = true;  // false: the state file is missing, damaged or names another row
    std::string error;         // the record cannot be read
};
ShipBacklog CountUnshipped(const std::filesystem::path& record);
