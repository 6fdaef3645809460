/*
 * Makes and checks the ids of rows. Sixteen bytes come either from the random source or from a
 * SHA-256 digest of the row's fields, and both ways end in Formatted, which stamps the version and
 * variant bits and writes the text. IsRowId tests only length, dashes and digits, so an id with
 * another version or variant passes too.
 */
#include "record/RowId.h"

#include "base/Sha256.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <random>

namespace {
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kUuidLength = 36;

bool IsDashAt(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

// The 16 bytes as a UUID, with its version and the RFC 9562 variant set.
std::string Formatted(std::array<std::uint8_t, 16> bytes, unsigned version) {
    // Only the high half of byte 6 and the top two bits of byte 8 are replaced: with version 4,
    // 0xAB becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | (version << 4));
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    std::string text;
    text.reserve(kUuidLength);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Four bytes give 8 digits, so the dashes land at 8, 13, 18 and 23, where IsDashAt expects
        // them.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHexDigits[bytes[i] >> 4];
        text += kHexDigits[bytes[i] & 0x0F];
    }
    return text;
}
}  // namespace

std::string NewRowId() {
    // The system's random source (getrandom or /dev/urandom; the system's cryptographic provider
    // on Windows): a new device each call, so that no state is shared between threads.
    std::random_device source;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = source();
        for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    return Formatted(bytes, 4);
}

std::string DerivedRowId(const std::vector<std::string>& fields, unsigned repeat) {
    Sha256 hash;
    hash.update(std::string("tracer service record row\n"));
    for (const std::string& field : fields) {
        // The length keeps field boundaries apart: "ab","c" is hashed as 2:ab1:c, but "a","bc" as
        // 1:a2:bc. Changing what is hashed changes the derived ids of existing rows.
        const std::string length = std::to_string(field.size()) + ":";
        hash.update(length);
        hash.update(field);
    }
    hash.update("#" + std::to_string(repeat));
    const Sha256::Digest digest = hash.finish();
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = digest[i];
    return Formatted(bytes, 8);
}

bool IsRowId(const std::string& text) {
    if (text.size() != kUuidLength) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsDashAt(i) ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}
