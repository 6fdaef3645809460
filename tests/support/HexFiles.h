#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class TempFolder;

// Firmware files for the tests: made by the real tools from binary images, or written by hand
// for what the tools cannot produce.
namespace hexfiles {

// A repeatable pseudo-random image of `size` bytes.
std::vector<std::uint8_t> RandomImage(std::size_t size, std::uint32_t seed);

// Whether the named program can be run.
bool ToolAvailable(const std::string& program);

// Writes `image` as a binary file and converts it with objcopy (16 bytes a record, CR LF, a
// start-address record) or srec_cat (32 bytes a record, LF, an extended-address record), placing
// the first byte at `address`. Returns the HEX file, or an empty path when the tool failed.
std::filesystem::path WithObjcopy(const TempFolder& folder, const std::string& name,
                                  const std::vector<std::uint8_t>& image, std::uint32_t address);
std::filesystem::path WithSrecCat(const TempFolder& folder, const std::string& name,
                                  const std::vector<std::uint8_t>& image, std::uint32_t address);

// One record ":LLAAAATT<data>CC" with a correct checksum (no line end).
std::string Record(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data);
// Data records of 16 bytes each for `image` from `address`, each followed by `lineEnd`.
std::string DataRecords(const std::vector<std::uint8_t>& image, std::uint16_t address,
                        const std::string& lineEnd = "\r\n");
// The end-of-file record with its line end.
std::string EndRecord(const std::string& lineEnd = "\r\n");
// Lengthens `content` to exactly `length` bytes with blank lines (LF) at its end (it must be
// shorter already).
std::string PadTo(std::string content, std::size_t length);
// "firmware.hex" in `folder`: a 25,600-byte image at 0x8000 (401 blocks to upload), written by
// hand; the file an end-to-end upgrade loads.
std::filesystem::path UpgradeFile(const TempFolder& folder);
// `text` with every line end (CR LF, LF or CR) replaced by `lineEnd`.
std::string WithLineEnds(const std::string& text, const std::string& lineEnd);

}  // namespace hexfiles
