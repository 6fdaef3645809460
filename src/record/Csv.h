#pragma once

#include <istream>
#include <string>
#include <vector>

// Comma-separated values as spreadsheets read and write them (RFC 4180): fields separated by
// commas, rows ended by CR LF; a field holding a comma, a double quote, CR or LF is written in
// double quotes, each double quote inside it doubled.

// One row, ended by CR LF.
std::string CsvRow(const std::vector<std::string>& fields);

// Reads rows back one at a time. Accepts rows ended by CR LF, LF or CR, quoted fields with
// line breaks in them, and a last row without an end. A quoted field that the input ends in
// (a row cut short) is not a row.
class CsvReader {
public:
    explicit CsvReader(std::istream& in) : in_(in) {}

    // The next row; false at the end of the input.
    bool next(std::vector<std::string>& fields);

private:
    std::istream& in_;
};
