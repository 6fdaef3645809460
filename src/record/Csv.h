#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <vector>

// Comma-separated values as spreadsheets read and write them (RFC 4180): fields separated by
// commas, rows ended by CR LF; a field holding a comma, a double quote, CR or LF is written in
// double quotes, each double quote inside it doubled.

// One row, ended by CR LF.
std::string CsvRow(const std::vector<std::string>& fields);

// A field as a spreadsheet may take it: a text beginning with "=", "+", "-", "@", TAB or CR
// would be run as a formula, so it is written with an apostrophe in front (the spreadsheet then
// shows the text as it is). CellText undoes exactly that: it drops an apostrophe only when one
// of those characters follows it.
std::string SafeCell(const std::string& text);
std::string CellText(const std::string& cell);

// Reads rows back one at a time, from a stream of any length: what it keeps in memory is bounded
// by the longest row it accepts. Accepts rows ended by CR LF, LF or CR, quoted fields with line
// breaks in them, and a last row without an end. A row that cannot be whole is reported as
// damaged and the reading goes on after it: a quoted field that the input ends in (a row cut
// short), a quoted field still open when a line begins that `startsRow` says starts a row of its
// own (a row cut short, then appended to), and a row longer than `maxRowBytes`.
class CsvReader {
public:
    static constexpr std::size_t kMaxRowBytes = 64 * 1024;

    explicit CsvReader(std::istream& in, std::function<bool(const std::string&)> startsRow = {},
                       std::size_t maxRowBytes = kMaxRowBytes)
        : in_(in), startsRow_(std::move(startsRow)), maxRowBytes_(maxRowBytes) {}

    enum class Read {
        Row,      // `fields` holds the next row
        Damaged,  // the next row is damaged: damage() says why; `fields` is empty
        End,      // no more input
    };
    Read read(std::vector<std::string>& fields);

    // The next whole row, damaged rows skipped; false at the end of the input.
    bool next(std::vector<std::string>& fields);

    // The line (from 1) on which the row just read began, and why it was damaged.
    std::size_t line() const { return rowLine_; }
    const std::string& damage() const { return damage_; }

private:
    // One line of the input without its end (up to maxRowBytes_ + 1 bytes of it kept): false at
    // the end of the input. `ending` is the line end read ("" for a last line without one).
    bool readLine(std::string& line, std::string& ending, bool& tooLong);
    bool nextLine();

    std::istream& in_;
    std::function<bool(const std::string&)> startsRow_;
    std::size_t maxRowBytes_;
    // The line read ahead: held until the next row begins with it.
    bool held_ = false;
    std::string line_;
    std::string ending_;
    bool lineTooLong_ = false;
    std::size_t lineNumber_ = 0;
    std::size_t rowLine_ = 0;
    std::string damage_;
};
