#pragma once

#include <string>
#include <vector>

// One row of the service record: what one operation did to one tracer. Every field is the text
// written in its column; an empty field means the operation has no such figure.
struct ServiceEntry {
    std::string time;              // when the operation ended, UTC, ISO 8601
    std::string station;           // the computer's host name
    std::string programVersion;    // "1.0.1"
    std::string operation;         // Identify, Restore Comm, Test, Upgrade
    std::string serialNumber;
    std::string tracerType;
    std::string firmwareBefore;    // the revision found before an upgrade (or the one read)
    std::string firmwareAfter;     // the revision found after an upgrade
    std::string hexFile;           // an upgrade's HEX file: name, size in bytes, SHA-256
    std::string hexSize;
    std::string hexSha256;
    std::string result;            // SUCCESS, PASS, FAIL or aborted
    std::string reason;            // the first line of the final status
    std::string batteryRemaining;  // per cent, one decimal
    std::string readings;          // readings acquired by a test
    std::string durationSeconds;   // one decimal
    std::string id;                // the row's UUID (RowId.h)
    std::string simulated;         // "yes" in the record of runs on the simulated tracer

    bool operator==(const ServiceEntry& o) const;
};

// The columns in the order they are written: the header row's names and the keys used for
// JSON output.
struct ServiceColumn {
    const char* header;
    const char* key;
    std::string ServiceEntry::*field;
};
const std::vector<ServiceColumn>& ServiceColumns();
// The record of runs on the simulated tracer has one more column, last: "Simulated".
const ServiceColumn& SimulatedColumn();
// The columns of a record: those of the real one, or with the simulated column after them.
std::vector<ServiceColumn> RecordColumns(bool simulated);
