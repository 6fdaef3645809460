#include "firmware/HexImport.h"

#include "base/RegularFile.h"
#include "base/Sha256.h"
#include "firmware/HexRecord.h"

#include <cstdio>
#include <string_view>

namespace {

using namespace hex_import;

constexpr std::int32_t kHighestSignedAddress = 32767;
constexpr std::int16_t kMostDataRecords = 32767;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string LinePrefix(std::int32_t line) { return "Line " + std::to_string(line) + ": "; }

std::string HexAddress(std::uint16_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", address);
    return text;
}

FirmwareImport& Fail(FirmwareImport& r, std::int32_t line, std::string description) {
    r.outcome = HexImportOutcome::Failed;
    r.line = line;
    r.errorDescription = std::move(description);
    return r;
}

// The line that starts at `at`, without its end (CR LF, LF or CR alone); moves `at` past the end.
std::string_view NextLine(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    at = end;
    if (at < text.size()) {
        at += (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
    }
    return text.substr(start, end - start);
}

constexpr std::string_view kBlanks = " \t";
// The DOS end-of-file character some editors still write after the last line.
constexpr std::string_view kDosEndOfFile = "\x1A";


// The line without the blanks and tabs that editors leave after a record.
std::string_view WithoutTrailingBlanks(std::string_view line) {
    const std::size_t last = line.find_last_not_of(kBlanks);
    return last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
}

// Adds one data record to the image. False (outcome and line set) when it ends the import.
bool AddDataRecord(const HexRecord& record, std::int32_t line, FirmwareImport& r) {
    if (r.DataRecordCount == kMostDataRecords) {
        Fail(r, line, LinePrefix(line) + "the file holds more than 32767 data records.");
        return false;
    }
    ++r.DataRecordCount;

    // The address in its signed 16-bit form: 8000 to FFFF are -32768 to -1.
    const std::int32_t address = static_cast<std::int16_t>(record.address);

    // The first data record fixes the start; a record counter (rather than comparing with the
    // placeholder) keeps a first record at FF9D from being taken for "no start yet".
    if (r.DataRecordCount == 1) {
        r.ImageStartAddress = address;
    } else if (address != r.NextAddress) {
        r.outcome = HexImportOutcome::NotContiguous;
        r.line = line;
        return false;
    }

    const std::int32_t count = static_cast<std::int32_t>(record.data.size());
    if (address + count > kHighestSignedAddress) {
        Fail(r, line,
             LinePrefix(line) + "the data record at address " + HexAddress(record.address) +
                 " with " + std::to_string(count) +
                 " bytes reaches past address 7FFE, the highest a load below 8000 can use.");
        return false;
    }
    r.NextAddress = static_cast<std::int16_t>(address + count);

    if (r.ImageLength + count > kImageSize) {
        Fail(r, line,
             LinePrefix(line) + "the file holds more data than the firmware image (at most " +
                 std::to_string(kMaximumDataLength) + " bytes).");
        return false;
    }
    for (const std::uint8_t b : record.data) {
        r.FirmwareImage[static_cast<std::size_t>(r.ImageLength)] = b;
        ++r.ImageLength;
    }
    return true;
}

// Reads the records of the file's text into the image. Leaves the outcome at Imported or sets
// the reason the import stopped.
void ParseRecords(std::string_view text, FirmwareImport& r) {
    r.outcome = HexImportOutcome::Imported;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }

    std::int32_t line = 0;
    std::int32_t endOfFileLine = 0;  // the line of the first end-of-file record
    HexRecord record;
    std::string problem;
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view content = WithoutTrailingBlanks(NextLine(text, at));
        ++line;
        if (content.empty()) continue;
        // A last line of only the DOS end-of-file character ends the file as its end would.
        if (content == kDosEndOfFile && at == text.size()) break;

        if (!ReadHexRecord(content, record, problem)) {
            Fail(r, line, LinePrefix(line) + problem);
            return;
        }
        if (record.type == hex_record::kEndOfFileType) {
            if (endOfFileLine == 0) endOfFileLine = line;
            continue;
        }
        if (record.type != hex_record::kDataType) continue;
        if (endOfFileLine != 0) {
            Fail(r, line,
                 LinePrefix(line) + "a data record follows the end-of-file record of line " +
                     std::to_string(endOfFileLine) + ".");
            return;
        }
        if (!AddDataRecord(record, line, r)) return;
    }
    r.line = line;
    // A file cut off between two records is only told from a whole one by its last record.
    if (endOfFileLine == 0) {
        Fail(r, line, "The file ends without an end-of-file record; it may have been cut short.");
    }
}

}  // namespace

FirmwareImport ImportFirmwareFile(const std::filesystem::path& file) {
    FirmwareImport r;
    r.FirmwareImage.assign(static_cast<std::size_t>(kImageSize), 0);

    const FileContents contents = ReadRegularFile(file, kMaximumFileLength);
    if (contents.error != FileReadError::None) {
        r.outcome = HexImportOutcome::CannotOpen;
        r.errorDescription = "The file " + file.u8string() + " " + FileReadErrorText(contents.error);
        if (contents.error == FileReadError::TooLarge) {
            r.errorDescription += ": a firmware file is at most " +
                                  std::to_string(kMaximumFileLength) + " bytes";
        }
        r.errorDescription += ".";
        return r;
    }
    r.FileLength = contents.bytes.size();
    r.FileSha256 = Sha256::hex(contents.bytes);
    if (r.FileLength < kMinimumFileLength) {
        r.outcome = HexImportOutcome::TooShort;
        return r;
    }

    ParseRecords(contents.bytes, r);
    if (r.outcome != HexImportOutcome::Imported) return r;

    // The fill after the data must fit in the image as well.
    if (r.ImageLength > kMaximumDataLength) {
        return Fail(r, r.line,
                    "The file holds " + std::to_string(r.ImageLength) +
                        " data bytes; at most " + std::to_string(kMaximumDataLength) +
                        " fit in the firmware image.");
    }
    for (std::int32_t i = 0; i < kFillLength; ++i) {
        r.FirmwareImage[static_cast<std::size_t>(r.ImageLength + i)] = 0xFF;
    }
    return r;
}
