#pragma once

#include "record/Csv.h"
#include "record/ServiceEntry.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// How opening or reading the record went.
struct ServiceHistoryRead {
    enum class Status {
        Read,         // read to its end (no file is an empty record)
        Unreadable,   // the file is there but cannot be read
        NotARecord,   // no header row with the record's columns: another file, or another encoding
    };
    Status status = Status::Read;
    std::string error;  // why not
};

// Reads the rows of a service record one at a time, oldest first, from its start or from the
// byte where an earlier reading stopped. Columns are found by their header names, so a file
// written by another version of the program reads as well; the stored text of every cell is
// given back without its safe-cell apostrophe. A row without an id of its own (written before
// rows had one) gets one derived from its text (DerivedRowId). Memory stays bounded whatever
// the file's size.
class ServiceRecordReader {
public:
    // Opens the file and reads its header row. A missing or empty file reads as a record
    // without rows.
    ServiceHistoryRead open(const std::filesystem::path& file);

    // Goes on from byte `offset` of the file (the end of a row that an earlier reading gave):
    // false when the file is shorter or the offset lies inside the header row.
    bool seek(std::uint64_t offset);

    // Goes on after the row that began at byte `start` and ended at `end` with the id `id` (as
    // an earlier reading gave them): false when the file holds no such row there (it was
    // replaced or rewritten), the reading then being left where it was.
    bool resumeAfter(std::uint64_t start, std::uint64_t end, const std::string& id);

    enum class Next { Row, Damaged, End };
    // The next row in `entry`, with the byte just after it in `endOffset`; a damaged row gives
    // Damaged with the line where it began and why (line() counts from the start the reading
    // began at: from the file's start unless seek() was used).
    Next next(ServiceEntry& entry, std::uint64_t& endOffset);
    std::size_t line() const;
    std::string damage() const;

    // After End: whether the file could be read to its end.
    ServiceHistoryRead finish() const;

    // Whether the row just read was ended by a line end (a last row without one may still be
    // being written, or was cut short).
    bool rowEnded() const { return rowEnded_; }

    // Whether the file's header names the Id column (rows written to it carry their ids).
    bool hasIdColumn() const { return hasIdColumn_; }
    // The byte where the rows begin, after the header row.
    std::uint64_t bodyStart() const { return bodyStart_; }

private:
    std::filesystem::path file_;
    std::ifstream in_;
    std::unique_ptr<CsvReader> reader_;
    std::size_t headerLines_ = 0;
    std::uint64_t bodyStart_ = 0;
    bool empty_ = true;
    bool timeFirst_ = false;
    bool hasIdColumn_ = false;
    std::vector<std::pair<std::size_t, std::string ServiceEntry::*>> fieldAt_;
    std::vector<std::string> fields_;
    std::vector<std::string> previous_;  // the row before, for the ids of repeated rows
    unsigned repeat_ = 0;
    bool rowEnded_ = false;
    bool idDerived_ = false;

    std::uint64_t position();
    void startReader();
};

// The header names of a record file's first row, or nothing readable: for a writer that must
// write its rows in the file's own layout.
std::vector<std::string> RecordFileHeader(const std::filesystem::path& file);
