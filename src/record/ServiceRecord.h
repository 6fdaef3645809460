#pragma once

#include "record/ServiceEntry.h"
#include "record/ServiceRecordReader.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class ErrorLog;

// The service record "ServiceRecord.csv": one row for every operation that reached a tracer,
// kept beside the error log. Runs on the simulated tracer (training, demonstrations) keep their
// own record beside it, "ServiceRecord-simulated.csv", with one more column, last: "Simulated".
// Rows are only ever appended, each in one write under the file's lock and flushed to the disk
// at once, so that two programs writing at the same time never mix their rows. A new file starts
// with the UTF-8 byte order mark (spreadsheets then read the text as UTF-8) and the header row.
// Every field is written as a safe cell (SafeCell): a spreadsheet never runs one as a formula.
// Each row carries its id (the "Id" column, RowId.h); a file begun by an earlier version, whose
// header has no such column, keeps its own layout: its rows are written without the column and
// their ids are derived from their text when they are read.
class ServiceRecord {
public:
    static constexpr const char* kFileName = "ServiceRecord.csv";
    static constexpr const char* kSimulatedFileName = "ServiceRecord-simulated.csv";

    explicit ServiceRecord(std::filesystem::path file, bool simulated = false)
        : file_(std::move(file)), simulated_(simulated) {}

    // The record in `folder` (the error log's): the real one, or that of simulated runs.
    static ServiceRecord in(const std::filesystem::path& folder, bool simulated);
    static ServiceRecord besideErrorLog(const ErrorLog& log, bool simulated = false);

    const std::filesystem::path& file() const { return file_; }
    bool simulated() const { return simulated_; }

    // How an append ended.
    enum class Append {
        Written,
        Busy,    // another program held the file's lock longer than the wait: nothing written
        Failed,  // the file cannot be written (the reason in `error`)
    };
    // Appends the entry's row, waiting at most `lockWaitSeconds` for the file's lock.
    Append append(const ServiceEntry& entry, std::string& error, double lockWaitSeconds) const;
    // Appends the entry's row, waiting as long as a lock is usually waited for. False with the
    // reason in `error`.
    bool append(const ServiceEntry& entry, std::string& error) const;

    // The entry's row as it is written (to a file with the Id column, or without it); an entry
    // without an id is given a new one.
    std::string row(const ServiceEntry& entry, bool withId = true) const;

private:
    std::filesystem::path file_;
    bool simulated_ = false;
};

// Reads the rows of the record, oldest first, one at a time: `onEntry` is given each row (only
// those of `serialNumber` when it is not empty), `onDamaged` the line number and the fault of
// each row that cannot be read whole, which is passed over. Columns are found by their header
// names, so a file written by another version of the program reads as well; the stored text of
// every cell is given back without its safe-cell apostrophe. Memory stays bounded whatever the
// file's size.
ServiceHistoryRead ReadServiceHistory(
    const std::filesystem::path& file, const std::string& serialNumber,
    const std::function<void(const ServiceEntry&)>& onEntry,
    const std::function<void(std::size_t line, const std::string& fault)>& onDamaged);

// The rows read back at once, for small records.
struct ServiceHistory {
    bool ok = true;     // false: the file is there but could not be read, or is not a record
    std::string error;  // why not
    std::vector<ServiceEntry> entries;
    std::vector<std::size_t> damagedLines;  // the lines where damaged rows began
};
ServiceHistory ReadServiceHistory(const std::filesystem::path& file,
                                  const std::string& serialNumber = std::string());
