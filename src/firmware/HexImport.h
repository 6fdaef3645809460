#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Import of a firmware file in the Intel HEX layout into one contiguous image. Only data records
// (record type exactly "00") are used; every other record is skipped, so the image is one run of
// bytes in a single 64 KB address space. Addresses are kept in their signed 16-bit form (file
// address 0x8000 is -32768); the upload adds 32,768 to reach the tracer's address.
//
// Nothing here touches the window or the tracer: the load shows the outcome.

namespace hex_import {
// The image holds indices 0 to 32,000.
constexpr std::int32_t ImageSize = 32001;
// 0xFF bytes written after the data, so that the last upload block is filled beyond the firmware.
constexpr std::int32_t FillLength = 129;
// The most data bytes a file can contribute: the image less the fill.
constexpr std::int32_t MaximumDataLength = ImageSize - FillLength;  // 31,872
// A firmware file is at least this long (its size in bytes).
constexpr std::uintmax_t MinimumFileLength = 25000;
// ImageStartAddress until the first data record has been read.
constexpr std::int32_t NoStartAddress = -99;
}  // namespace hex_import

enum class HexImportOutcome {
    Imported,       // the image is complete, fill included
    CannotOpen,     // the file could not be opened or its length read (description set)
    TooShort,       // shorter than MinimumFileLength; nothing was parsed
    NotContiguous,  // a data record does not start where the previous one ended (line set)
    Failed,         // a limit was passed or a field is not hexadecimal (description and line set)
};

struct FirmwareImport {
    HexImportOutcome outcome = HexImportOutcome::Failed;

    std::vector<std::uint8_t> FirmwareImage;  // ImageSize bytes, zero where nothing was stored
    std::int32_t ImageLength = 0;             // data bytes stored
    std::int32_t ImageStartAddress = hex_import::NoStartAddress;
    std::int16_t NextAddress = 0;             // where the next data record had to start
    std::int16_t DataRecordCount = 0;
    std::uintmax_t FileLength = 0;            // bytes in the file

    std::int32_t line = 0;         // line of the file where the import stopped (1 = first line)
    std::string errorDescription;  // what went wrong, for CannotOpen and Failed
};

// Reads the whole file. The file is closed again whatever the outcome.
FirmwareImport ImportFirmwareFile(const std::filesystem::path& file);
