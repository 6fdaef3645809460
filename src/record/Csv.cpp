#include "record/Csv.h"

namespace {
constexpr char kQuote = '"';
constexpr char kSeparator = ',';
constexpr char kCellGuard = '\'';
const char* const kFormulaStarts = "=+-@\t\r";

bool NeedsQuotes(const std::string& field) {
    return field.find_first_of("\",\r\n") != std::string::npos;
}

bool StartsFormula(const std::string& text, std::size_t at) {
    return at < text.size() && std::string(kFormulaStarts).find(text[at]) != std::string::npos;
}

// How far the fields of `text` got: whether a quoted field is still open at its end.
enum class Parse { Whole, OpenQuote, BadQuote };

Parse SplitFields(const std::string& text, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    bool quoted = false;
    bool wasQuoted = false;  // the field's closing quote came: only a separator may follow
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            if (ch != kQuote) {
                field += ch;
            } else if (i + 1 < text.size() && text[i + 1] == kQuote) {
                field += kQuote;
                ++i;
            } else {
                quoted = false;
                wasQuoted = true;
            }
        } else if (ch == kSeparator) {
            fields.push_back(std::move(field));
            field.clear();
            wasQuoted = false;
        } else if (ch == kQuote && field.empty() && !wasQuoted) {
            quoted = true;
        } else if (wasQuoted) {
            return Parse::BadQuote;
        } else {
            field += ch;
        }
    }
    if (quoted) return Parse::OpenQuote;
    fields.push_back(std::move(field));
    return Parse::Whole;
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

std::string SafeCell(const std::string& text) {
    return StartsFormula(text, 0) ? kCellGuard + text : text;
}

std::string CellText(const std::string& cell) {
    if (!cell.empty() && cell[0] == kCellGuard && StartsFormula(cell, 1)) return cell.substr(1);
    return cell;
}

bool CsvReader::readLine(std::string& line, std::string& ending, bool& tooLong) {
    line.clear();
    ending.clear();
    tooLong = false;
    std::streambuf* buffer = in_.rdbuf();
    using Traits = std::istream::traits_type;
    bool any = false;
    for (;;) {
        const Traits::int_type c = buffer->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            in_.setstate(std::ios::eofbit);
            return any;
        }
        any = true;
        const char ch = Traits::to_char_type(c);
        if (ch == '\n') {
            ending = "\n";
            return true;
        }
        if (ch == '\r') {
            ending = "\r";
            if (Traits::eq_int_type(buffer->sgetc(), Traits::to_int_type('\n'))) {
                buffer->sbumpc();
                ending = "\r\n";
            }
            return true;
        }
        if (line.size() <= maxRowBytes_) {
            line += ch;
        } else {
            tooLong = true;  // the rest of the line is read past, not kept
        }
    }
}

bool CsvReader::nextLine() {
    if (held_) {
        held_ = false;
        return true;
    }
    if (!readLine(line_, ending_, lineTooLong_)) return false;
    ++lineNumber_;
    return true;
}

CsvReader::Read CsvReader::read(std::vector<std::string>& fields) {
    fields.clear();
    damage_.clear();
    if (!nextLine()) return Read::End;
    rowLine_ = lineNumber_;
    std::string text = line_;
    bool tooLong = lineTooLong_;
    for (;;) {
        if (tooLong || text.size() > maxRowBytes_) {
            damage_ = "longer than " + std::to_string(maxRowBytes_) + " bytes";
            break;
        }
        const Parse parse = SplitFields(text, fields);
        if (parse == Parse::Whole) return Read::Row;
        if (parse == Parse::BadQuote) {
            damage_ = "text after the closing quote of a field";
            break;
        }
        // A quoted field goes on on the next line, unless that line starts a row of its own.
        const std::string lineEnd = ending_;
        if (!nextLine()) {
            damage_ = "cut short inside a quoted field";
            break;
        }
        if (startsRow_ && startsRow_(line_)) {
            held_ = true;
            damage_ = "cut short inside a quoted field";
            break;
        }
        text += lineEnd + line_;
        tooLong = lineTooLong_;
    }
    fields.clear();
    // What is left of an over-long row (it may hold line breaks) is passed over up to the next
    // line that starts a row.
    if (!damage_.empty() && !held_ && startsRow_ && (tooLong || text.size() > maxRowBytes_)) {
        while (nextLine()) {
            if (startsRow_(line_)) {
                held_ = true;
                break;
            }
        }
    }
    return Read::Damaged;
}

bool CsvReader::next(std::vector<std::string>& fields) {
    for (;;) {
        const Read r = read(fields);
        if (r == Read::Row) return true;
        if (r == Read::End) return false;
    }
}
