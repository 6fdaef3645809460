#include "record/ServiceRecordReader.h"

#include "base/CodePage.h"
#include "record/RowId.h"

#include <cctype>
#include <system_error>

namespace {
const char* const kByteOrderMark = "\xEF\xBB\xBF";
// The columns a file must name in its header row to be read as a service record.
const char* const kNeededColumns[] = {"Operation", "Serial Number", "Result"};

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

ServiceHistoryRead ServiceRecordReader::open(const std::filesystem::path& file) {
    file_ = file;
    empty_ = true;
    reader_.reset();
    if (in_.is_open()) in_.close();
    in_.clear();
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
    in_.open(file, std::ios::binary);
    if (!in_) {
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
    in_.read(&start[0], 3);
    start.resize(static_cast<std::size_t>(in_.gcount()));
    if (StartsWith(start, "\xFF\xFE") || StartsWith(start, "\xFE\xFF")) {
        return notARecord("UTF-16 text, not UTF-8");
    }
    in_.clear();
    in_.seekg(start == kByteOrderMark ? 3 : 0);

    CsvReader headerReader(in_);
    std::vector<std::string> header;
    const CsvReader::Read first = headerReader.read(header);
    if (first == CsvReader::Read::End) return read;  // an empty file: no rows yet
    if (first == CsvReader::Read::Damaged || !IsRecordText(header)) {
        return notARecord("no header row with its columns");
    }
    // Which field of the entry each column of the file fills.
    fieldAt_.clear();
    hasIdColumn_ = false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        for (const ServiceColumn& c : RecordColumns(true)) {
            if (header[i] == c.header) fieldAt_.emplace_back(i, c.field);
        }
        hasIdColumn_ = hasIdColumn_ || header[i] == "Id";
    }
    for (const char* needed : kNeededColumns) {
        bool named = false;
        for (const std::string& name : header) named = named || name == needed;
        if (!named) return notARecord("no header row with its columns");
    }
    // A row of this program's records begins with its time: a quoted field cut short never
    // runs past the next row.
    timeFirst_ = header.front() == ServiceColumns().front().header;
    headerLines_ = headerReader.line();
    bodyStart_ = position();
    empty_ = false;
    startReader();
    return read;
}

std::uint64_t ServiceRecordReader::position() {
    // Asked of the buffer: the stream's tellg() fails once the end of the input was seen.
    const auto at = in_.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

void ServiceRecordReader::startReader() {
    reader_ = std::make_unique<CsvReader>(
        in_, timeFirst_ ? StartsWithIsoTime : std::function<bool(const std::string&)>());
    previous_.clear();
    repeat_ = 0;
}

bool ServiceRecordReader::seek(std::uint64_t offset) {
    if (empty_) return offset == 0;
    if (offset < bodyStart_) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file_, ec);
    if (ec || offset > size) return false;
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    if (!in_) return false;
    headerLines_ = 0;
    startReader();
    return true;
}

bool ServiceRecordReader::resumeAfter(std::uint64_t start, std::uint64_t end,
                                      const std::string& id) {
    if (!seek(start)) return false;
    ServiceEntry entry;
    std::uint64_t rowEnd = 0;
    Next n = next(entry, rowEnd);
    while (n == Next::Damaged) n = next(entry, rowEnd);
    if (n != Next::Row || rowEnd != end || !rowEnded_) return false;
    if (entry.id == id) return true;
    if (!idDerived_) return false;
    // A row without an id of its own: its id counts the identical rows before it, which this
    // reading did not see.
    constexpr unsigned kMostRepeats = 10000;
    for (unsigned repeat = 1; repeat < kMostRepeats; ++repeat) {
        if (DerivedRowId(fields_, repeat) == id) {
            repeat_ = repeat;
            return true;
        }
    }
    return false;
}

ServiceRecordReader::Next ServiceRecordReader::next(ServiceEntry& entry, std::uint64_t& endOffset) {
    if (empty_ || !reader_) return Next::End;
    for (;;) {
        const CsvReader::Read r = reader_->read(fields_);
        if (r == CsvReader::Read::End) return Next::End;
        if (r == CsvReader::Read::Damaged || !IsRecordText(fields_)) return Next::Damaged;
        endOffset = position();
        rowEnded_ = !in_.eof();
        if (fields_.size() == 1 && fields_[0].empty()) continue;  // a blank line
        entry = ServiceEntry();
        for (const auto& [index, field] : fieldAt_) {
            if (index < fields_.size()) entry.*field = CellText(fields_[index]);
        }
        repeat_ = fields_ == previous_ ? repeat_ + 1 : 0;
        previous_ = fields_;
        idDerived_ = !IsRowId(entry.id);
        if (idDerived_) entry.id = DerivedRowId(fields_, repeat_);
        return Next::Row;
    }
}

std::size_t ServiceRecordReader::line() const {
    return headerLines_ + (reader_ ? reader_->line() : 0);
}

std::string ServiceRecordReader::damage() const {
    if (!reader_) return std::string();
    return reader_->damage().empty() ? std::string("not UTF-8 text") : reader_->damage();
}

ServiceHistoryRead ServiceRecordReader::finish() const {
    ServiceHistoryRead read;
    if (!empty_ && in_.bad()) {
        read.status = ServiceHistoryRead::Status::Unreadable;
        read.error = file_.u8string() + " cannot be read to its end";
    }
    return read;
}

std::vector<std::string> RecordFileHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string start(3, '\0');
    in.read(&start[0], 3);
    start.resize(static_cast<std::size_t>(in.gcount()));
    in.clear();
    in.seekg(start == kByteOrderMark ? 3 : 0);
    CsvReader reader(in);
    std::vector<std::string> header;
    if (reader.read(header) != CsvReader::Read::Row) return {};
    return header;
}
