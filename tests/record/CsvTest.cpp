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

}  // namespace
