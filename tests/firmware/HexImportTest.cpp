#include "firmware/HexImport.h"

#include "base/Sha256.h"

#include "support/HexFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using hexfiles::Record;

// The image must hold `data`, then 129 bytes 0xFF, then zeros.
void ExpectImage(const FirmwareImport& r, const std::vector<std::uint8_t>& data) {
    ASSERT_EQ(r.FirmwareImage.size(), 32001u);
    ASSERT_EQ(r.ImageLength, static_cast<std::int32_t>(data.size()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), r.FirmwareImage.begin()));
    const auto fill = r.FirmwareImage.begin() + static_cast<std::ptrdiff_t>(data.size());
    EXPECT_TRUE(std::all_of(fill, fill + 129, [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_TRUE(std::all_of(fill + 129, r.FirmwareImage.end(), [](std::uint8_t b) { return b == 0; }));
}

// ---------------------------------------------------------------------------------------------
// Files made by the real tools from binary images.

enum class Tool { Objcopy, SrecCat };

struct ToolCase {
    const char* label;
    Tool tool;
    std::uint32_t address;
    std::size_t size;
    std::int32_t start;  // ImageStartAddress
    std::int16_t next;   // NextAddress
};

// Test names and failure messages show the case by its label.
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.label; }

class ToolFileImport : public ::testing::TestWithParam<ToolCase> {};

std::filesystem::path MakeWithTool(const TempFolder& folder, Tool tool,
                                   const std::vector<std::uint8_t>& image, std::uint32_t address) {
    const char* program = tool == Tool::Objcopy ? "objcopy" : "srec_cat";
    if (!hexfiles::ToolAvailable(program)) return {};
    return tool == Tool::Objcopy ? hexfiles::WithObjcopy(folder, "fw.hex", image, address)
                                 : hexfiles::WithSrecCat(folder, "fw.hex", image, address);
}

TEST_P(ToolFileImport, ImageIsTheBinaryByteForByteWhateverTheLineEnds) {
    const ToolCase& c = GetParam();
    TempFolder folder;
    const auto image = hexfiles::RandomImage(c.size, static_cast<std::uint32_t>(c.size + c.address));
    const auto file = MakeWithTool(folder, c.tool, image, c.address);
    if (file.empty()) GTEST_SKIP() << "conversion tool not available";
    const std::string made = folder.read(file.filename().string());

    for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(lineEnd[0] == '\n' ? "LF" : lineEnd[1] == '\n' ? "CR LF" : "CR");
        const std::string text = hexfiles::WithLineEnds(made, lineEnd);
        const FirmwareImport r = ImportFirmwareFile(folder.write("ends.hex", text));
        ASSERT_EQ(r.outcome, HexImportOutcome::Imported) << r.errorDescription;
        ExpectImage(r, image);
        EXPECT_EQ(r.ImageStartAddress, c.start);
        EXPECT_EQ(r.NextAddress, c.next);
        const std::size_t perRecord = c.tool == Tool::Objcopy ? 16 : 32;
        EXPECT_EQ(r.DataRecordCount,
                  static_cast<std::int16_t>((c.size + perRecord - 1) / perRecord));
        EXPECT_EQ(r.FileLength, text.size());
        EXPECT_EQ(r.FileSha256, Sha256::hex(text));  // the digest of the bytes as read
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolFileImport,
    ::testing::Values(
        ToolCase{"objcopy_8000_25600", Tool::Objcopy, 0x8000, 25600, -32768, -7168},
        ToolCase{"srec_8000_25601", Tool::SrecCat, 0x8000, 25601, -32768, -7167},
        // Up to the top of the address space: the next address wraps to 0.
        ToolCase{"objcopy_C000_to_top", Tool::Objcopy, 0xC000, 16384, -16384, 0},
        ToolCase{"srec_C000_to_top", Tool::SrecCat, 0xC000, 16384, -16384, 0},
        ToolCase{"objcopy_1000", Tool::Objcopy, 0x1000, 25600, 4096, 29696},
        // The most data the image takes with its fill.
        ToolCase{"srec_8000_31872", Tool::SrecCat, 0x8000, 31872, -32768, -896},
        // Below 8000 the last usable address is 7FFE: the next address becomes 7FFF.
        ToolCase{"objcopy_1800_to_7FFE", Tool::Objcopy, 0x1800, 26623, 6144, 32767}),
    [](const auto& info) { return std::string(info.param.label); });

struct ToolFailureCase {
    const char* label;
    std::uint32_t address;
    std::size_t size;
    const char* description;  // part of the error description
};

// Test names and failure messages show the case by its label.
void PrintTo(const ToolFailureCase& c, std::ostream* os) { *os << c.label; }

class ToolFileRefused : public ::testing::TestWithParam<ToolFailureCase> {};

TEST_P(ToolFileRefused, EndsWithADescription) {
    const ToolFailureCase& c = GetParam();
    TempFolder folder;
    const auto image = hexfiles::RandomImage(c.size, 7);
    const auto file = MakeWithTool(folder, Tool::Objcopy, image, c.address);
    if (file.empty()) GTEST_SKIP() << "objcopy not available";

    const FirmwareImport r = ImportFirmwareFile(file);
    EXPECT_EQ(r.outcome, HexImportOutcome::Failed);
    EXPECT_NE(r.errorDescription.find(c.description), std::string::npos) << r.errorDescription;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolFileRefused,
    ::testing::Values(
        // One byte more than fits with the fill: refused when the fill is written.
        ToolFailureCase{"one_byte_too_many", 0x8000, 31873, "31873 data bytes"},
        // More than the image holds at all: refused at the record that overflows it.
        ToolFailureCase{"image_overflow", 0x8000, 32016, "Line 2001:"},
        // A record that reaches 7FFF.
        ToolFailureCase{"reaches_7FFF", 0x1800, 26624, "Line 1664: the data record at address 7FF0"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------
// Hand-made files for what the tools do not produce.

TEST(HexImport, LengthLimitIsTheFileSize) {
    TempFolder folder;
    const auto data = hexfiles::RandomImage(64, 1);
    const std::string records = hexfiles::DataRecords(data, 0x8000) + hexfiles::EndRecord();

    const FirmwareImport shortFile =
        ImportFirmwareFile(folder.write("short.hex", hexfiles::PadTo(records, 24999)));
    EXPECT_EQ(shortFile.outcome, HexImportOutcome::TooShort);
    EXPECT_EQ(shortFile.FileLength, 24999u);
    EXPECT_EQ(shortFile.ImageLength, 0);

    const FirmwareImport enough =
        ImportFirmwareFile(folder.write("enough.hex", hexfiles::PadTo(records, 25000)));
    ASSERT_EQ(enough.outcome, HexImportOutcome::Imported);
    EXPECT_EQ(enough.FileLength, 25000u);
    ExpectImage(enough, data);
}

TEST(HexImport, GapBetweenDataRecordsStopsAtThatLine) {
    TempFolder folder;
    const std::string text = Record(0, 0x0000, std::vector<std::uint8_t>(16, 0x11)) + "\r\n" +
                             Record(0, 0x0020, std::vector<std::uint8_t>(16, 0x22)) + "\r\n" +
                             hexfiles::EndRecord();
    const FirmwareImport r = ImportFirmwareFile(folder.write("gap.hex", hexfiles::PadTo(text, 25000)));
    EXPECT_EQ(r.outcome, HexImportOutcome::NotContiguous);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.ImageLength, 16);
}

TEST(HexImport, NonDataRecordsAreSkippedWithoutMovingTheImage) {
    TempFolder folder;
    const std::vector<std::uint8_t> a(16, 0xA5), b(16, 0x5A);
    // Extended linear and segment address records and a start record between the data records;
    // the zero-length data record counts but adds nothing.
    const std::string text = Record(0, 0x0000, a) + "\r\n" + Record(4, 0, {0x00, 0x01}) + "\r\n" +
                             Record(2, 0, {0x10, 0x00}) + "\r\n" + Record(0, 0x0010, {}) + "\r\n" +
                             Record(5, 0, {0, 0, 0x80, 0}) + "\r\n" + Record(0, 0x0010, b) + "\r\n" +
                             hexfiles::EndRecord();
    const FirmwareImport r = ImportFirmwareFile(folder.write("ext.hex", hexfiles::PadTo(text, 25000)));
    ASSERT_EQ(r.outcome, HexImportOutcome::Imported) << r.errorDescription;
    std::vector<std::uint8_t> expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    ExpectImage(r, expected);
    EXPECT_EQ(r.ImageStartAddress, 0);
    EXPECT_EQ(r.NextAddress, 0x20);
    EXPECT_EQ(r.DataRecordCount, 3);
}

TEST(HexImport, LineEndsMayBeMixedAndBlankLinesAndAByteOrderMarkAreSkipped) {
    TempFolder folder;
    // Lower-case digits, every line-end convention, blank lines of each kind and one of blanks,
    // and an end-of-file record without a line end.
    const std::string records = "\xEF\xBB\xBF"
                                ":04800000deadbeef44\r\n"  // line 1
                                "\r\n"                     // line 2
                                ":02800400abcd02\r"        // line 3
                                "\r"                       // line 4
                                " \t\n"                    // line 5
                                ":0380060001020371\n";     // line 6
    const std::string blankLines = hexfiles::PadTo("", 25000 - records.size() - 11);
    const FirmwareImport r =
        ImportFirmwareFile(folder.write("mixed.hex", records + blankLines + ":00000001FF"));
    ASSERT_EQ(r.outcome, HexImportOutcome::Imported) << r.errorDescription;
    ExpectImage(r, {0xDE, 0xAD, 0xBE, 0xEF, 0xAB, 0xCD, 0x01, 0x02, 0x03});
    EXPECT_EQ(r.DataRecordCount, 3);

    // The lines are counted across all of it: a damaged record after them is named by its line.
    const FirmwareImport damaged = ImportFirmwareFile(
        folder.write("damaged.hex", records + ":01800900FF00\n" + blankLines));
    EXPECT_EQ(damaged.outcome, HexImportOutcome::Failed);
    EXPECT_EQ(damaged.errorDescription, "Line 7: the checksum is 00 but the record needs 77.");
}

// Editors leave blanks and tabs after a record and old ones a DOS end-of-file character (0x1A)
// on a last line of its own: both are read past. Anything else around a record, and a 0x1A
// anywhere but alone on the last line, still refuses the file.
struct LooseEndCase {
    const char* label;
    const char* afterData;  // follows the first data record's digits
    const char* afterEnd;   // follows the end-of-file record (the file's end)
    bool imported;
};

TEST(HexImport, BlanksAfterARecordAndADosEndOfFileLineAreAccepted) {
    const LooseEndCase cases[] = {
        {"blanks after a record", "   \r\n", "\r\n", true},
        {"tabs and blanks after a record", "\t \t\n", " \t", true},
        {"0x1A alone on the last line", "\r\n", "\r\n\x1A", true},
        {"0x1A and a line end alone on the last line", "\r\n", "\r\n\x1A\r\n", true},
        {"0x1A after a blank", "\r\n", "\r\n \x1A", false},
        {"0x1A on the last record's line", "\r\n", "\x1A", false},
        {"0x1A followed by a blank line", "\r\n", "\r\n\x1A\n\n", false},
        {"0x1A in the middle", "\r\n\x1A\r\n", "\r\n", false},
        {"a blank inside a record", "", "", false},
        {"a character other than a blank after a record", ";\r\n", "\r\n", false},
        {"a vertical tab after a record", "\v\r\n", "\r\n", false},
    };
    TempFolder folder;
    for (const LooseEndCase& c : cases) {
        SCOPED_TRACE(c.label);
        // "a blank inside a record" splits the first record's digits with a blank.
        const std::string first = std::string(c.label) == "a blank inside a record"
                                      ? ":04800000 deadbeef44\n"
                                      : ":04800000deadbeef44" + std::string(c.afterData);
        const std::string body = first + ":0380040001020373\n";
        const std::string end = ":00000001FF" + std::string(c.afterEnd);
        const std::string text = hexfiles::PadTo(body, 25000 - end.size()) + end;
        const FirmwareImport r = ImportFirmwareFile(folder.write("loose.hex", text));
        if (c.imported) {
            ASSERT_EQ(r.outcome, HexImportOutcome::Imported) << r.errorDescription;
            ExpectImage(r, {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03});
        } else {
            EXPECT_EQ(r.outcome, HexImportOutcome::Failed);
        }
    }
}

TEST(HexImport, FirstRecordAtFF9DKeepsItsStartAddress) {
    TempFolder folder;
    // FF9D is -99 in its signed form, the value that stands for "no start address yet".
    const std::string text = Record(0, 0xFF9D, {1, 2, 3}) + "\n" + Record(0, 0xFFA0, {4, 5}) + "\n" +
                             hexfiles::EndRecord();
    const FirmwareImport r = ImportFirmwareFile(folder.write("ff9d.hex", hexfiles::PadTo(text, 25000)));
    ASSERT_EQ(r.outcome, HexImportOutcome::Imported);
    EXPECT_EQ(r.ImageStartAddress, -99);
    ExpectImage(r, {1, 2, 3, 4, 5});
}

TEST(HexImport, FileWithoutDataRecordsHasNoImage) {
    TempFolder folder;
    const std::string text = Record(4, 0, {0, 0}) + "\r\n" + hexfiles::EndRecord();
    const FirmwareImport r = ImportFirmwareFile(folder.write("none.hex", hexfiles::PadTo(text, 30000)));
    EXPECT_EQ(r.outcome, HexImportOutcome::Imported);
    EXPECT_EQ(r.DataRecordCount, 0);
    EXPECT_EQ(r.ImageLength, 0);
    EXPECT_EQ(r.ImageStartAddress, -99);
}

TEST(HexImport, MoreThan32767DataRecordsAreRefused) {
    TempFolder folder;
    std::string text;
    for (int i = 0; i < 32768; ++i) text += Record(0, 0x8000, {}) + "\n";
    const FirmwareImport r =
        ImportFirmwareFile(folder.write("many.hex", text + hexfiles::EndRecord()));
    EXPECT_EQ(r.outcome, HexImportOutcome::Failed);
    EXPECT_EQ(r.line, 32768);
    EXPECT_EQ(r.DataRecordCount, 32767);
}

// Open descriptors of this process that name `file` (Linux); -1 when that cannot be told.
int OpenDescriptorsOf(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::directory_iterator fds("/proc/self/fd", ec);
    if (ec) return -1;
    int count = 0;
    for (const auto& fd : fds) {
        std::error_code linkError;
        const auto target = std::filesystem::read_symlink(fd.path(), linkError);
        if (!linkError && target == file) ++count;
    }
    return count;
}

TEST(HexImport, FileIsClosedOnEveryOutcome) {
    TempFolder folder;
    const std::string records =
        hexfiles::DataRecords(hexfiles::RandomImage(64, 9), 0x8000) + hexfiles::EndRecord();
    const std::string gap = Record(0, 0x8000, {1}) + "\n" + Record(0, 0x9000, {2}) + "\n";
    const std::string bad = Record(0, 0x8000, {1}) + "\n:01800100XX00\n";
    const std::vector<std::pair<std::string, HexImportOutcome>> cases = {
        {records, HexImportOutcome::TooShort},
        {hexfiles::PadTo(records, 25000), HexImportOutcome::Imported},
        {hexfiles::PadTo(gap, 25000), HexImportOutcome::NotContiguous},
        {hexfiles::PadTo(bad, 25000), HexImportOutcome::Failed},
    };
    int n = 0;
    for (const auto& [content, outcome] : cases) {
        const auto file = std::filesystem::canonical(folder.write("f" + std::to_string(++n) + ".hex", content));
        EXPECT_EQ(ImportFirmwareFile(file).outcome, outcome);
        const int open = OpenDescriptorsOf(file);
        if (open < 0) GTEST_SKIP() << "open descriptors cannot be listed here";
        EXPECT_EQ(open, 0) << file;
    }
}

}  // namespace
