/*
 * Appends rows to a record file and reads them back. An append opens the file under its lock,
 * decides from the size, header and last byte what must precede the row and whether it carries an
 * id, then passes all the bytes on in one call. Reading runs ServiceRecordReader from open through
 * next to finish, and hands rows and damage to callbacks; the second ReadServiceHistory collects
 * them into lists.
 */
#include "record/ServiceRecord.h"

#include "base/CodePage.h"
#include "base/ErrorLog.h"
#include "platform/LockedAppendFile.h"
#include "record/Csv.h"
#include "record/RowId.h"

#include <cctype>
#include <fstream>
#include <system_error>
#include <utility>

namespace {
const char* const kByteOrderMark = "\xEF\xBB\xBF";
const char* const kSimulatedYes = "yes";
const char* const kIdHeader = "Id";

// Built from the same RecordColumns as row(), so header and cells keep the same order.
std::vector<std::string> HeaderFields(bool simulated) {
    std::vector<std::string> fields;
    for (const ServiceColumn& c : RecordColumns(simulated)) fields.emplace_back(c.header);
    return fields;
}

// An empty header, as RecordFileHeader gives when it can read none, counts as having no Id column.
bool NamesIdColumn(const std::vector<std::string>& header) {
    for (const std::string& name : header) {
        if (name == kIdHeader) return true;
    }
    return false;
}

// Strips spaces only, not tabs. Text of nothing but spaces becomes empty, which ReadServiceHistory
// takes as no filter.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

ServiceRecord ServiceRecord::in(const std::filesystem::path& folder, bool simulated) {
    return ServiceRecord(folder / (simulated ? kSimulatedFileName : kFileName), simulated);
}

ServiceRecord ServiceRecord::besideErrorLog(const ErrorLog& log, bool simulated) {
    return in(log.path().parent_path(), simulated);
}

namespace {
// A field as the record keeps text, so that it reads back: UTF-8, each NUL byte (an erased
// tracer's serial number) and each byte that is not UTF-8 as the replacement character.
std::string RecordText(const std::string& field) {
    std::string text = CodePage::ValidUtf8(field);
    const std::string replacement = "\xEF\xBF\xBD";
    // NUL is valid UTF-8 and so needs its own pass; the reader would report a row holding one as
    // damaged. The search resumes after the three bytes put in: a NUL at 1 is replaced and the
    // next search starts at 4.
    for (std::size_t at = text.find('\0'); at != std::string::npos;
         at = text.find('\0', at + replacement.size())) {
        text.replace(at, 1, replacement);
    }
    return text;
}
}  // namespace

std::string ServiceRecord::row(const ServiceEntry& entry, bool withId) const {
    std::vector<std::string> fields;
    for (const ServiceColumn& c : RecordColumns(simulated_)) {
        if (c.field == &ServiceEntry::id) {
            // An id that is not a UUID is replaced as well as an empty one. The new id goes only
            // into the returned text, not into `entry`, so a second call gives another id. Without
            // the column the field is left out altogether, since an empty cell would shift those
            // after it.
            if (withId) fields.push_back(IsRowId(entry.id) ? entry.id : NewRowId());
            continue;
        }
        fields.push_back(SafeCell(RecordText(entry.*c.field)));
    }
    // RecordColumns(true) puts the simulated column last, so back() is its cell, whatever the
    // entry held there.
    if (simulated_) fields.back() = kSimulatedYes;
    return CsvRow(fields);
}

ServiceRecord::Append ServiceRecord::append(const ServiceEntry& entry, std::string& error,
                                            double lockWaitSeconds) const {
    // An installed program's data folder is made when the first file is written to it; a folder
    // that cannot be made shows in the open's error.
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    LockedAppendFile file;
    if (!file.open(file_, error, lockWaitSeconds)) {
        return file.lockBusy() ? Append::Busy : Append::Failed;
    }
    std::string bytes;
    bool withId = true;
    // Asked while the lock is held, so that two programs starting the same file do not both write
    // a header.
    if (!file.size()) {
        bytes = kByteOrderMark + CsvRow(HeaderFields(simulated_));
    } else {
        // A file begun without the Id column keeps its layout (its rows' ids are derived).
        withId = NamesIdColumn(RecordFileHeader(file_));
        if (file.lastByte() != static_cast<std::uint8_t>('\n')) {
            // A row cut short (the computer went off while it was written) keeps a line to itself.
            bytes = "\r\n";
        }
    }
    bytes += row(entry, withId);
    return file.append(bytes, error) ? Append::Written : Append::Failed;
}

bool ServiceRecord::append(const ServiceEntry& entry, std::string& error) const {
    return append(entry, error, LockedAppendFile::kLockWaitSeconds) == Append::Written;
}

ServiceHistoryRead ReadServiceHistory(
    const std::filesystem::path& file, const std::string& serialNumber,
    const std::function<void(const ServiceEntry&)>& onEntry,
    const std::function<void(std::size_t line, const std::string& fault)>& onDamaged) {
    ServiceRecordReader reader;
    const ServiceHistoryRead opened = reader.open(file);
    // A missing or empty file passes as Read, and the first next() then gives End.
    if (opened.status != ServiceHistoryRead::Status::Read) return opened;
    const std::string wanted = Trimmed(serialNumber);
    ServiceEntry entry;
    std::uint64_t end = 0;
    for (;;) {
        const ServiceRecordReader::Next n = reader.next(entry, end);
        if (n == ServiceRecordReader::Next::End) break;
        if (n == ServiceRecordReader::Next::Damaged) {
            // Damaged rows are reported whatever serial number is wanted, since theirs cannot be
            // relied on.
            if (onDamaged) onDamaged(reader.line(), reader.damage());
            continue;
        }
        if (!wanted.empty() && Trimmed(entry.serialNumber) != wanted) continue;
        if (onEntry) onEntry(entry);
    }
    // End also comes when the stream fails; finish() tells the two apart, after earlier rows have
    // already gone to `onEntry`.
    return reader.finish();
}

ServiceHistory ReadServiceHistory(const std::filesystem::path& file,
                                  const std::string& serialNumber) {
    ServiceHistory history;
    const ServiceHistoryRead read = ReadServiceHistory(
        file, serialNumber, [&](const ServiceEntry& e) { history.entries.push_back(e); },
        [&](std::size_t line, const std::string&) { history.damagedLines.push_back(line); });
    // Damaged rows alone leave `ok` true. When reading fails part way, `entries` still holds the
    // rows read before.
    history.ok = read.status == ServiceHistoryRead::Status::Read;
    history.error = read.error;
    return history;
}
