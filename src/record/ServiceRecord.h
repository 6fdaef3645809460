#pragma once

#include "record/ServiceEntry.h"

#include <filesystem>
#include <string>
#include <vector>

class ErrorLog;
class Panel;

// The service record "ServiceRecord.csv": one row for every operation that reached a tracer,
// kept beside the error log. Rows are only ever appended, each in one write under the file's
// lock and flushed to the disk at once, so that two programs writing at the same time never mix
// their rows. A new file starts with the UTF-8 byte order mark (spreadsheets then read the text
// as UTF-8) and the header row.
class ServiceRecord {
public:
    static constexpr const char* kFileName = "ServiceRecord.csv";

    explicit ServiceRecord(std::filesystem::path file) : file_(std::move(file)) {}

    // The record beside the error log, wherever that is kept.
    static ServiceRecord besideErrorLog(const ErrorLog& log);

    const std::filesystem::path& file() const { return file_; }

    // Appends the entry's row. False with the reason in `error`.
    bool append(const ServiceEntry& entry, std::string& error) const;

    // Appends the entry's row; a row that cannot be written gives one warning on the panel and
    // one error-log entry, and the caller carries on.
    void append(const ServiceEntry& entry, ErrorLog& log, Panel& panel) const;

private:
    std::filesystem::path file_;
};

// The rows read back, oldest first.
struct ServiceHistory {
    bool ok = true;     // false: the file is there but could not be read
    std::string error;  // why not
    std::vector<ServiceEntry> entries;
};

// The rows of the record (only those of `serialNumber` when it is not empty). Columns are found
// by their header names, so a file written by another version of the program reads as well.
// No file is an empty history.
ServiceHistory ReadServiceHistory(const std::filesystem::path& file,
                                  const std::string& serialNumber = std::string());
