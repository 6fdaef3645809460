#include "record/ServiceRecord.h"

#include "base/CodePage.h"
#include "base/ErrorLog.h"
#include "platform/LockedAppendFile.h"
#include "record/Csv.h"

#include <cctype>
#include <fstream>
#include <system_error>
#include <utility>

namespace {
const char* const kByteOrderMark = "\xEF\xBB\xBF";
const char* const kSimulatedYes = "yes";
// The columns a file must name in its header row to be read as a service record.
const char* const kNeededColumns[] = {"Operation", "Serial Number", "Result"};

std::vector<std::string> HeaderFields(bool simulated) {
    std::vector<std::string> fields;
    for (const ServiceColumn& c : RecordColumns(simulated)) fields.emplace_back(c.header);
    return fields;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Whether a line begins as the record's rows do, with an ISO 8601 time: "2026-06-15T".
bool StartsWithIsoTime(const std::string& line) {
    const char* const pattern = "dddd-dd-ddT";
    for (std::size_t i = 0; pattern[i] != '\0'; ++i) {
        if (i >= line.size()) return false;
        const bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
        if (pattern[i] == 'd' ? !digit : line[i] != pattern[i]) return false;
    }
    return true;
}

// Whether a row is text as the record keeps it: UTF-8 without NUL bytes.
bool IsRecordText(const std::vector<std::string>& fields) {
    for (const std::string& field : fields) {
        if (field.find('\0') != std::string::npos) return false;
        if (CodePage::ValidUtf8(field) != field) return false;
    }
    return true;
}
}  // namespace

ServiceRecord ServiceRecord::in(const std::filesystem::path& folder, bool simulated) {
    return ServiceRecord(folder / (simulated ? kSimulatedFileName : kFileName), simulated);
}

ServiceRecord ServiceRecord::besideErrorLog(const ErrorLog& log, bool simulated) {
    return in(log.path().parent_path(), simulated);
}

std::string ServiceRecord::row(const ServiceEntry& entry) const {
    std::vector<std::string> fields;
    for (const ServiceColumn& c : RecordColumns(simulated_)) {
        fields.push_back(SafeCell(entry.*c.field));
    }
    if (simulated_) fields.back() = kSimulatedYes;
    return CsvRow(fields);
}

ServiceRecord::Append ServiceRecord::append(const ServiceEntry& entry, std::string& error,
                                            double lockWaitSeconds) const {
    LockedAppendFile file;
    if (!file.open(file_, error, lockWaitSeconds)) {
        return file.lockBusy() ? Append::Busy : Append::Failed;
    }
    std::string bytes;
    if (!file.size()) {
        bytes = kByteOrderMark + CsvRow(HeaderFields(simulated_));
    } else if (file.lastByte() != static_cast<std::uint8_t>('\n')) {
        // A row cut short (the computer went off while it was written) keeps a line to itself.
        bytes = "\r\n";
    }
    bytes += row(entry);
    return file.append(bytes, error) ? Append::Written : Append::Failed;
}

bool ServiceRecord::append(const ServiceEntry& entry, std::string& error) const {
    return append(entry, error, LockedAppendFile::kLockWaitSeconds) == Append::Written;
}

ServiceHistoryRead ReadServiceHistory(
    const std::filesystem::path& file, const std::string& serialNumber,
    const std::function<void(const ServiceEntry&)>& onEntry,
    const std::function<void(std::size_t line, const std::string& fault)>& onDamaged) {
    ServiceHistoryRead read;
    const std::string where = file.u8string();
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return read;
    if (ec || status.type() != std::filesystem::file_type::regular) {
        read.status = ServiceHistoryRead::Status::Unreadable;
        read.error = where + " is not a regular file";
        return read;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        read.status = ServiceHistoryRead::Status::Unreadable;
        read.error = where + " cannot be read";
        return read;
    }
    const auto notARecord = [&](const std::string& why) {
        read.status = ServiceHistoryRead::Status::NotARecord;
        read.error = where + " is not a service record (" + why + ")";
        return read;
    };

    // The byte order mark, when there is one; a mark of UTF-16 is another encoding.
    std::string start(3, '\0');
    in.read(&start[0], 3);
    start.resize(static_cast<std::size_t>(in.gcount()));
    if (StartsWith(start, "\xFF\xFE") || StartsWith(start, "\xFE\xFF")) {
        return notARecord("UTF-16 text, not UTF-8");
    }
    in.clear();
    in.seekg(start == kByteOrderMark ? 3 : 0);

    CsvReader headerReader(in);
    std::vector<std::string> header;
    const CsvReader::Read first = headerReader.read(header);
    if (first == CsvReader::Read::End) return read;  // an empty file: no rows yet
    if (first == CsvReader::Read::Damaged || !IsRecordText(header)) {
        return notARecord("no header row with its columns");
    }
    // Which field of the entry each column of the file fills.
    std::vector<std::pair<std::size_t, std::string ServiceEntry::*>> fieldAt;
    for (std::size_t i = 0; i < header.size(); ++i) {
        for (const ServiceColumn& c : RecordColumns(true)) {
            if (header[i] == c.header) fieldAt.emplace_back(i, c.field);
        }
    }
    for (const char* needed : kNeededColumns) {
        bool named = false;
        for (const std::string& name : header) named = named || name == needed;
        if (!named) return notARecord("no header row with its columns");
    }

    // A row of this program's records begins with its time: a quoted field cut short never
    // runs past the next row.
    const bool timeFirst = header.front() == ServiceColumns().front().header;
    CsvReader reader(in, timeFirst ? StartsWithIsoTime : std::function<bool(const std::string&)>());
    const std::size_t headerLines = headerReader.line();
    const std::string wanted = Trimmed(serialNumber);
    std::vector<std::string> fields;
    for (;;) {
        const CsvReader::Read r = reader.read(fields);
        if (r == CsvReader::Read::End) break;
        const std::size_t line = headerLines + reader.line();
        if (r == CsvReader::Read::Damaged || !IsRecordText(fields)) {
            if (onDamaged) {
                onDamaged(line, r == CsvReader::Read::Damaged ? reader.damage()
                                                              : std::string("not UTF-8 text"));
            }
            continue;
        }
        if (fields.size() == 1 && fields[0].empty()) continue;  // a blank line
        ServiceEntry entry;
        for (const auto& [index, field] : fieldAt) {
            if (index < fields.size()) entry.*field = CellText(fields[index]);
        }
        if (!wanted.empty() && Trimmed(entry.serialNumber) != wanted) continue;
        if (onEntry) onEntry(entry);
    }
    if (in.bad()) {
        read.status = ServiceHistoryRead::Status::Unreadable;
        read.error = where + " cannot be read to its end";
    }
    return read;
}

ServiceHistory ReadServiceHistory(const std::filesystem::path& file,
                                  const std::string& serialNumber) {
    ServiceHistory history;
    const ServiceHistoryRead read = ReadServiceHistory(
        file, serialNumber, [&](const ServiceEntry& e) { history.entries.push_back(e); },
        [&](std::size_t line, const std::string&) { history.damagedLines.push_back(line); });
    history.ok = read.status == ServiceHistoryRead::Status::Read;
    history.error = read.error;
    return history;
}
