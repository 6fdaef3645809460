#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One record of a firmware file in the Intel HEX layout: ':', then hexadecimal digits (either
// case) for the byte count, the address (high byte first), the record type, the data bytes and
// the checksum. A record is checked whole before any of its fields is used.
namespace hex_record {
constexpr std::uint8_t kDataType = 0x00;
constexpr std::uint8_t kEndOfFileType = 0x01;
}  // namespace hex_record

struct HexRecord {
    std::uint8_t type = 0;
    std::uint16_t address = 0;
    std::vector<std::uint8_t> data;  // as many bytes as the byte count says
};

// Reads the record on one line (without its line end). False when the line is not a sound
// record: it does not start with ':', holds a character that is not a hexadecimal digit or an odd
// number of digits, is shorter than an empty record, holds more or fewer data bytes than its
// byte count says, or its bytes do not sum to 0 modulo 256. `problem` then says what is wrong,
// as a sentence without the line ("the checksum is 3F but the record needs 41.").
bool ReadHexRecord(std::string_view line, HexRecord& record, std::string& problem);
