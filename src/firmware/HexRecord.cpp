#include "firmware/HexRecord.h"

#include <cstdio>

namespace {

// Byte count, two address bytes, type and checksum: what even an empty record holds.
constexpr std::size_t kRecordOverhead = 5;
constexpr std::size_t kDataAt = 4;  // the first data byte, counted in bytes after the ':'

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string TwoDigits(unsigned value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

// The character as the operator can read it in a message: itself when it is visible, its code
// otherwise.
std::string Shown(char c) {
    const auto code = static_cast<unsigned char>(c);
    if (code > 0x20 && code < 0x7F) return std::string("'") + c + "'";
    return "with code " + TwoDigits(code);
}

}  // namespace

bool ReadHexRecord(std::string_view line, HexRecord& record, std::string& problem) {
    if (line.empty() || line.front() != ':') {
        problem = "the line does not start with ':', as every record must.";
        return false;
    }
    const std::string_view digits = line.substr(1);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (DigitValue(digits[i]) < 0) {
            problem = "the character " + Shown(digits[i]) + " at position " + std::to_string(i + 2) +
                      " is not a hexadecimal digit.";
            return false;
        }
    }
    if (digits.size() % 2 != 0) {
        problem = "the record holds an odd number of hexadecimal digits (" +
                  std::to_string(digits.size()) + ").";
        return false;
    }

    std::vector<std::uint8_t> bytes(digits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(DigitValue(digits[2 * i]) * 16 +
                                             DigitValue(digits[2 * i + 1]));
    }
    if (bytes.size() < kRecordOverhead) {
        problem = "the record is cut short: it holds " + std::to_string(bytes.size()) +
                  " bytes, and even an empty record holds 5 (byte count, address, type, checksum).";
        return false;
    }
    const std::size_t count = bytes[0];
    const std::size_t present = bytes.size() - kRecordOverhead;
    if (present != count) {
        problem = "the byte count is " + std::to_string(count) + " but the record holds " +
                  std::to_string(present) + " data bytes.";
        return false;
    }
    unsigned sumBeforeChecksum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) sumBeforeChecksum += bytes[i];
    const unsigned needed = (0x100u - (sumBeforeChecksum & 0xFFu)) & 0xFFu;
    if (bytes.back() != needed) {
        problem = "the checksum is " + TwoDigits(bytes.back()) + " but the record needs " +
                  TwoDigits(needed) + ".";
        return false;
    }

    record.type = bytes[3];
    record.address = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
    record.data.assign(bytes.begin() + kDataAt, bytes.end() - 1);
    return true;
}
