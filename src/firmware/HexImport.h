#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Import of a firmware file in the Intel HEX layout into one contiguous image. The whole file is
// read and every record checked before the image is handed on, so a damaged file is refused as
// a whole. Lines end in CR LF, LF or CR alone, mixed as they come; blank lines, blanks and tabs
// after a record, a UTF-8 byte-order mark at the start and a last line of only the DOS
// end-of-file character (0x1A) are skipped. Only data records are used; every other record is
// skipped (an extended-address record does not move the image), so the image is one run of bytes
// in a single 64 KB address space. The file ends with its end-of-file record; only records of
// other types may follow it. Addresses are kept in their signed 16-bit form (file address 0x8000
// is -32768); the upload adds 32,768 to reach the tracer's address.
//
// Nothing here touches the window or the tracer: the load shows the outcome.

namespace hex_import {
// The image holds indices 0 to 32,000.
constexpr std::int32_t kImageSize = 32001;
// 0xFF bytes written after the data, so that the last upload block is filled beyond the firmware.
constexpr std::int32_t kFillLength = 129;
// The most data bytes a file can contribute: the image less the fill.
constexpr std::int32_t kMaximumDataLength = kImageSize - kFillLength;  // 31,872
// A firmware file is at least this long (its size in bytes).
constexpr std::uintmax_t kMinimumFileLength = 25000;
// Larger files are refused unread: the largest image written one byte a record, with every
// record on its own line, stays far below this.
constexpr std::uintmax_t kMaximumFileLength = 4u * 1024u * 1024u;
// ImageStartAddress until the first data record has been read.
constexpr std::int32_t kNoStartAddress = -99;
}  // namespace hex_import

enum class HexImportOutcome {
    Imported,       // the image is complete, fill included
    CannotOpen,     // not there, not a regular file, too large or unreadable (description set)
    TooShort,       // shorter than MinimumFileLength; nothing was parsed
    NotContiguous,  // a data record does not start where the previous one ended (line set)
    Failed,         // a damaged record, a limit passed or no end-of-file record (description
                    // and line set)
};

struct FirmwareImport {
    HexImportOutcome outcome = HexImportOutcome::Failed;

    std::vector<std::uint8_t> FirmwareImage;  // ImageSize bytes, zero where nothing was stored
    std::int32_t ImageLength = 0;             // data bytes stored
    std::int32_t ImageStartAddress = hex_import::kNoStartAddress;
    std::int16_t NextAddress = 0;             // where the next data record had to start
    std::int16_t DataRecordCount = 0;
    std::uintmax_t FileLength = 0;            // bytes in the file
    std::string FileSha256;                   // the SHA-256 of the bytes read, in hexadecimal

    std::int32_t line = 0;         // line of the file where the import stopped (1 = first line)
    std::string errorDescription;  // what went wrong, for CannotOpen and Failed
};

// Reads the whole file (only a regular file of at most MaximumFileLength bytes; it is closed
// again whatever the outcome) and checks it.
FirmwareImport ImportFirmwareFile(const std::filesystem::path& file);
