#pragma once

#include "sim/HeaderImage.h"

#include <cstdint>
#include <vector>

// What goes over the wire, for the tests: frames as the PC sends them (lead, 0x21, letter,
// length, address, payload), built and recognised, and where the fields of the tracer's header
// block lie (the simulated tracer's own layout, written from the frame tables).

namespace frames {
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t Normal = 0xFF;
constexpr std::uint8_t kAlt = 0x55;

inline Bytes Frame(std::uint8_t lead, char letter, std::uint16_t address, const Bytes& payload) {
    Bytes f;
    f.reserve(6 + payload.size());
    for (std::uint8_t b : {lead, std::uint8_t{0x21}, static_cast<std::uint8_t>(letter),
                           static_cast<std::uint8_t>(5 + payload.size()),
                           static_cast<std::uint8_t>(address & 0xFF),
                           static_cast<std::uint8_t>(address >> 8)}) {
        f.push_back(b);
    }
    for (std::uint8_t b : payload) f.push_back(b);
    return f;
}
inline Bytes Read(std::uint16_t address, std::uint16_t count, std::uint8_t lead = Normal) {
    return Frame(lead, 'R', address,
                 {static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8)});
}
inline Bytes Write(std::uint16_t address, const Bytes& data, std::uint8_t lead = Normal) {
    return Frame(lead, 'W', address, data);
}
inline Bytes Backup(char what, std::uint8_t lead = Normal) {
    return {lead, 0x21, 'b', 0x05, static_cast<std::uint8_t>(what), static_cast<std::uint8_t>(what)};
}
// The load-mode frame: its count says 5 although 7 bytes are sent.
inline Bytes LoadMode(std::uint8_t parameter) {
    return {kAlt, 0x21, 'Q', 0x05, parameter, 0x00, 0x00};
}
inline Bytes Reboot(std::uint16_t blocks) {
    return {kAlt, 0x21, 'Z', 0x0A, 'N', 'E', 'W', 'F', 'W', static_cast<std::uint8_t>(blocks & 0xFF),
            static_cast<std::uint8_t>(blocks >> 8)};
}
inline std::uint16_t Sum(const Bytes& b, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    std::uint32_t s = 0;
    for (std::size_t i = from; i < b.size() && i < to; ++i) s = (s + b[i]) & 0xFFFF;
    return static_cast<std::uint16_t>(s);
}
inline Bytes WithSum(Bytes data) {
    const std::uint16_t s = Sum(data);
    data.push_back(static_cast<std::uint8_t>(s & 0xFF));
    data.push_back(static_cast<std::uint8_t>(s >> 8));
    return data;
}
inline Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Recognising frames.
inline bool HasLetter(const Bytes& b, std::uint8_t letter) {
    return b.size() >= 4 && b[1] == 0x21 && b[2] == letter;
}
// A read of the header block ('R' at address 0).
inline bool IsHeaderRead(const Bytes& b) {
    return b.size() == 8 && HasLetter(b, 'R') && b[4] == 0 && b[5] == 0;
}
// A read of the log ('R' at 0x0300).
inline bool IsLogRead(const Bytes& b) {
    return b.size() == 8 && HasLetter(b, 'R') && b[4] == 0 && b[5] == 3;
}
// A write frame to `address` (the two address bytes after the 'W').
inline bool IsWriteTo(const Bytes& b, std::uint16_t address) {
    return b.size() >= 6 && HasLetter(b, 'W') && b[4] == (address & 0xFF) && b[5] == (address >> 8);
}
// The programming frame: 30 bytes written to the header.
inline bool IsProgramFrame(const Bytes& b) { return IsWriteTo(b, 0) && b.size() == 30; }
}  // namespace frames

// Offsets of the header block's fields.
namespace header_offsets = HeaderLayout;
