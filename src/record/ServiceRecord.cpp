#include "record/ServiceRecord.h"

#include "base/ErrorLog.h"
#include "base/Panel.h"
#include "platform/LockedAppendFile.h"
#include "record/Csv.h"

#include <fstream>
#include <map>
#include <system_error>

namespace {
const char* const kByteOrderMark = "\xEF\xBB\xBF";
const char* const kLogModule = "ServiceRecord";
const char* const kLogProcedure = "AppendRow";
const char* const kWarningTitle = "Service Record";
const char* const kWarningBefore = "The service record could not be written to ";
const char* const kWarningAfter = ". The operation itself is not affected.";

std::vector<std::string> HeaderFields() {
    std::vector<std::string> fields;
    for (const ServiceColumn& c : ServiceColumns()) fields.emplace_back(c.header);
    return fields;
}

std::vector<std::string> EntryFields(const ServiceEntry& entry) {
    std::vector<std::string> fields;
    for (const ServiceColumn& c : ServiceColumns()) fields.push_back(entry.*c.field);
    return fields;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Skips the byte order mark at the start of the file, if there is one.
void SkipByteOrderMark(std::istream& in) {
    const std::string mark = kByteOrderMark;
    for (std::size_t i = 0; i < mark.size(); ++i) {
        if (in.peek() != static_cast<unsigned char>(mark[i])) {
            // Not the mark: go back to the start (only the mark's own bytes were taken).
            in.clear();
            in.seekg(0);
            return;
        }
        in.get();
    }
}
}  // namespace

ServiceRecord ServiceRecord::besideErrorLog(const ErrorLog& log) {
    return ServiceRecord(log.path().parent_path() / kFileName);
}

bool ServiceRecord::append(const ServiceEntry& entry, std::string& error) const {
    // An installed program's data folder is made when the first file is written to it; a folder
    // that cannot be made shows in the open's error.
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    LockedAppendFile file;
    if (!file.open(file_, error)) return false;
    std::string bytes;
    if (!file.size()) {
        bytes = kByteOrderMark + CsvRow(HeaderFields());
    } else if (file.lastByte() != static_cast<std::uint8_t>('\n')) {
        // A row cut short (the computer went off while it was written) keeps a line to itself.
        bytes = "\r\n";
    }
    bytes += CsvRow(EntryFields(entry));
    return file.append(bytes, error);
}

void ServiceRecord::append(const ServiceEntry& entry, ErrorLog& log, Panel& panel) const {
    std::string error;
    if (append(entry, error)) return;
    const std::string where = file_.u8string();
    log.LogError(kLogModule, kLogProcedure, 0, where + ": " + error);
    panel.showMessage(kWarningBefore + where + " (" + error + ")" + kWarningAfter, kWarningTitle,
                      MsgIcon::Critical, MsgButtons::Ok);
}

ServiceHistory ReadServiceHistory(const std::filesystem::path& file,
                                  const std::string& serialNumber) {
    ServiceHistory history;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return history;
    if (ec || status.type() != std::filesystem::file_type::regular) {
        history.ok = false;
        history.error = file.u8string() + " is not a regular file";
        return history;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        history.ok = false;
        history.error = file.u8string() + " cannot be read";
        return history;
    }
    SkipByteOrderMark(in);

    CsvReader reader(in);
    std::vector<std::string> header;
    if (!reader.next(header)) return history;
    // Which field of the entry each column of the file fills.
    std::map<std::size_t, std::string ServiceEntry::*> fieldAt;
    for (std::size_t i = 0; i < header.size(); ++i) {
        for (const ServiceColumn& c : ServiceColumns()) {
            if (header[i] == c.header) fieldAt[i] = c.field;
        }
    }

    const std::string wanted = Trimmed(serialNumber);
    std::vector<std::string> fields;
    while (reader.next(fields)) {
        if (fields.size() == 1 && fields[0].empty()) continue;  // a blank line
        ServiceEntry entry;
        for (const auto& [index, field] : fieldAt) {
            if (index < fields.size()) entry.*field = fields[index];
        }
        if (!wanted.empty() && Trimmed(entry.serialNumber) != wanted) continue;
        history.entries.push_back(std::move(entry));
    }
    return history;
}
