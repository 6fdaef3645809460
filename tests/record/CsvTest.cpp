#include "record/Csv.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<std::vector<std::string>> ReadAll(const std::string& text) {
    std::istringstream in(text);
    CsvReader reader(in);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    while (reader.next(row)) rows.push_back(row);
    return rows;
}

TEST(CsvTest, QuotesOnlyTheFieldsThatNeedIt) {
    struct Case {
        std::vector<std::string> fields;
        std::string row;
    };
    const Case cases[] = {
        {{"VT300123", "PASS", ""}, "VT300123,PASS,\r\n"},
        {{"a,b"}, "\"a,b\"\r\n"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
        {{"two\r\nlines", "x"}, "\"two\r\nlines\",x\r\n"},
        {{" padded ", "°C"}, " padded ,°C\r\n"},
        {{""}, "\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CsvRow(c.fields), c.row);
        const auto back = ReadAll(c.row);
        ASSERT_EQ(back.size(), 1u) << c.row;
        EXPECT_EQ(back[0], c.fields) << c.row;
    }
}

TEST(CsvTest, ReadsRowsAsOtherProgramsEndThem) {
    const auto rows = ReadAll("a,b\nc,\"d\ne\"\rf,g\r\nlast,row");
    const std::vector<std::vector<std::string>> expected = {
        {"a", "b"}, {"c", "d\ne"}, {"f", "g"}, {"last", "row"}};
    EXPECT_EQ(rows, expected);
}

TEST(CsvTest, ARowCutShortInsideAQuotedFieldIsNoRow) {
    const auto rows = ReadAll("a,b\r\nc,\"half a fie");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(ReadAll("").empty());
}

TEST(CsvTest, AFormulaStartIsGuardedAndOnlyThatGuardIsTakenOff) {
    struct Case {
        const char* text;
        const char* cell;
    };
    const Case cases[] = {
        {"=1+2", "'=1+2"}, {"+49 30", "'+49 30"}, {"-3", "'-3"}, {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},  {"\rx", "'\rx"},       {"VT300123", "VT300123"}, {"", ""},
        {"'quoted", "'quoted"}, {"a=b", "a=b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SafeCell(c.text), c.cell) << c.text;
        EXPECT_EQ(CellText(c.cell), c.text) << c.cell;
    }
}

// A damaged row is reported with its line and the rows after it are read: a quoted field cut by
// a power loss ends at the next line that starts a row, and an over-long row is passed over.
TEST(CsvTest, DamagedRowsAreReportedAndTheRowsAfterThemRead) {
    const auto startsRow = [](const std::string& line) { return line.rfind("20", 0) == 0; };
    const std::string longLine(100, 'x');
    std::istringstream in("2026,a\r\n"
                          "2026,\"cut sho\r\n"
                          "2027,b\r\n"
                          "2028,\"two\r\nlines\"\r\n"
                          "2029," + longLine + "\r\n"
                          "more of it\r\n"
                          "2030,\"x\"y\r\n"
                          "2031,c\r\n"
                          "2032,\"cut at the end");
    CsvReader reader(in, startsRow, 64);
    std::vector<std::string> fields;
    std::vector<std::string> seen;
    for (CsvReader::Read r; (r = reader.read(fields)) != CsvReader::Read::End;) {
        seen.push_back(std::to_string(reader.line()) + ":" +
                       (r == CsvReader::Read::Row ? fields.back() : "damaged: " + reader.damage()));
    }
    const std::vector<std::string> expected = {
        "1:a",
        "2:damaged: cut short inside a quoted field",
        "3:b",
        "4:two\r\nlines",
        "6:damaged: longer than 64 bytes",
        "8:damaged: text after the closing quote of a field",
        "9:c",
        "10:damaged: cut short inside a quoted field",
    };
    EXPECT_EQ(seen, expected);
}

}  // namespace
