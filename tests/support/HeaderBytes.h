#pragma once

#include "support/Wire.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A 290-byte header answer for decoder tests, laid out as the tracer keeps it: a one-channel
// tracer of revision 'P' with serial number "AB123456", both dates the zero date and no drain
// figure of its own, changed field by field with the setters.
struct HeaderBytes {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(290, 0);

    HeaderBytes() {
        put(header_offsets::kRevision, 'P');
        text(header_offsets::Label, "LABEL001");
        text(header_offsets::SerialNumber, "AB123456");
        put(header_offsets::ChannelCount, '1');
        erase(header_offsets::DrainRate, 4);  // no drain figure of its own
    }

    HeaderBytes& put(std::size_t at, std::uint8_t value) {
        bytes.at(at) = value;
        return *this;
    }
    HeaderBytes& number(std::size_t at, std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            put(at + static_cast<std::size_t>(i), static_cast<std::uint8_t>(value >> (8 * i)));
        }
        return *this;
    }
    HeaderBytes& text(std::size_t at, const std::string& chars) {
        for (std::size_t i = 0; i < chars.size(); ++i) {
            put(at + i, static_cast<std::uint8_t>(chars[i]));
        }
        return *this;
    }
    HeaderBytes& date(std::size_t at, double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        number(at, static_cast<std::uint32_t>(bits), 4);
        return number(at + 4, static_cast<std::uint32_t>(bits >> 32), 4);
    }
    HeaderBytes& single(std::size_t at, float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return number(at, bits, 4);
    }
    HeaderBytes& erase(std::size_t at, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) put(at + i, 0xFF);
        return *this;
    }
};
