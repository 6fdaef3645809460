#include "record/Csv.h"

namespace {
constexpr char kQuote = '"';
constexpr char kSeparator = ',';

bool NeedsQuotes(const std::string& field) {
    return field.find_first_of("\",\r\n") != std::string::npos;
}
}  // namespace

std::string CsvRow(const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += kSeparator;
        const std::string& field = fields[i];
        if (!NeedsQuotes(field)) {
            row += field;
            continue;
        }
        row += kQuote;
        for (char c : field) {
            if (c == kQuote) row += kQuote;
            row += c;
        }
        row += kQuote;
    }
    row += "\r\n";
    return row;
}

bool CsvReader::next(std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    bool quoted = false;      // inside a quoted field
    bool anything = false;    // the row has begun
    std::istream::int_type c;
    while ((c = in_.get()) != std::istream::traits_type::eof()) {
        const char ch = static_cast<char>(c);
        anything = true;
        if (quoted) {
            if (ch != kQuote) {
                field += ch;
            } else if (in_.peek() == kQuote) {
                in_.get();
                field += kQuote;
            } else {
                quoted = false;
            }
            continue;
        }
        if (ch == kQuote) {
            quoted = true;
        } else if (ch == kSeparator) {
            fields.push_back(std::move(field));
            field.clear();
        } else if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && in_.peek() == '\n') in_.get();
            fields.push_back(std::move(field));
            return true;
        } else {
            field += ch;
        }
    }
    if (!anything || quoted) {
        fields.clear();
        return false;
    }
    fields.push_back(std::move(field));
    return true;
}
