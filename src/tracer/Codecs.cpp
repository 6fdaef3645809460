#include "tracer/Codecs.h"

#include "base/CodePage.h"
#include "base/ErrorLog.h"
#include "base/OleDate.h"
#include "link/FrameBuffers.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kModule = "Utilities";
// Descriptions of the failures the codecs catch, as they appear in the error log.
constexpr const char* kOutOfRange = "Subscript out of range";
constexpr const char* kInvalidArgument = "Invalid procedure call or argument";

// Erased tracer memory (four 0xFF bytes) reads as this figure.
constexpr float kErasedSingle = -50000.0f;
// An empty text is written as this.
constexpr const char* kEmptyTextFill = "        ";
// The two-byte text form stores a character's 16-bit code plus this offset.
constexpr std::int32_t kWideOffset = 32768;

// True when bytes start .. start + count - 1 all lie inside the buffer.
bool fits(const std::vector<std::uint8_t>& buf, std::int64_t start, std::int64_t count) {
    return start >= 0 && count >= 0 && start + count <= static_cast<std::int64_t>(buf.size());
}

bool inside(const std::vector<std::uint8_t>& buf, std::int64_t index) { return fits(buf, index, 1); }

}  // namespace

Codecs::Codecs(FrameBuffers& buffers, ErrorLog& log, const bool& singleByteCodePage,
               bool& headerCorrupt)
    : buf_(buffers), log_(log), singleByteCodePage_(singleByteCodePage),
      headerCorrupt_(headerCorrupt) {}

std::int32_t Codecs::BAtoL(std::int32_t start, std::int32_t count) {
    if (count < 1 || count > 4) return 0;
    const std::vector<std::uint8_t>& rx = buf_.RxBuf;
    if (!fits(rx, start, count)) {
        log_.LogError(kModule, "BAtoL", 0, kOutOfRange);
        return 0;
    }
    std::uint32_t value = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        value |= static_cast<std::uint32_t>(rx[static_cast<std::size_t>(start + i)]) << (8 * i);
    }
    // The four bytes are a two's-complement value.
    std::int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

std::int16_t Codecs::LtoBA(std::int32_t start, std::int32_t value, std::int32_t count) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::int32_t bytes = count < 1 ? 1 : (count > 4 ? 4 : count);
    std::vector<std::uint8_t>& tx = buf_.TxBuf;
    for (std::int32_t i = 0; i < bytes; ++i) {
        const std::int64_t at = std::int64_t{start} + i;
        if (!inside(tx, at)) {
            // The bytes already written stay.
            log_.LogError(kModule, "LtoBA", 0, kOutOfRange);
            return 0;
        }
        tx[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    return 0;
}

std::string Codecs::BAtoText(std::int32_t start, std::int32_t length, bool oneByte) {
    const std::vector<std::uint8_t>& rx = buf_.RxBuf;
    std::string text;
    if (oneByte || singleByteCodePage_) {
        for (std::int32_t i = 0; i < length; ++i) {
            const std::int64_t at = std::int64_t{start} + i;
            if (!inside(rx, at)) {
                log_.LogError(kModule, "BAtoText", 0, kOutOfRange);
                continue;
            }
            text += CodePage::ByteToChar(rx[static_cast<std::size_t>(at)]);
        }
        return text;
    }
    // Two-byte form: each character is a 16-bit code plus 32768, low byte first.
    for (std::int32_t i = 0; i <= length - 1; i += 2) {
        const std::int64_t at = std::int64_t{start} + i;
        if (!fits(rx, at, 2)) {
            log_.LogError(kModule, "BAtoText", 0, kOutOfRange);
            continue;
        }
        const std::int32_t word = rx[static_cast<std::size_t>(at)] +
                                  256 * std::int32_t{rx[static_cast<std::size_t>(at + 1)]};
        const std::int32_t code = word > 0 ? word - kWideOffset : 0;
        std::optional<std::string> ch;
        if (code >= 0) ch = CodePage::WideCodeToChar(static_cast<std::uint16_t>(code));
        if (!ch) {
            log_.LogError(kModule, "BAtoText", 0, kInvalidArgument);
            continue;
        }
        text += *ch;
    }
    return text;
}

std::int16_t Codecs::TextToBA(std::int32_t start, std::int32_t length, const std::string& text,
                              bool oneByte) {
    static const char* const kName = "TextToBA";
    std::vector<std::uint8_t>& tx = buf_.TxBuf;
    if (length < 0) {
        log_.LogError(kModule, kName, 0, kInvalidArgument);
        return 0;
    }
    std::u32string chars = CodePage::Decode(text.empty() ? std::string(kEmptyTextFill) : text);
    if (chars.size() > static_cast<std::size_t>(length)) chars.resize(static_cast<std::size_t>(length));

    // Positions of the field outside the buffer cannot be written; the others still are.
    bool outOfRange = false;
    auto put = [&](std::int64_t at, std::uint8_t byte) {
        if (!inside(tx, at)) {
            outOfRange = true;
            return;
        }
        tx[static_cast<std::size_t>(at)] = byte;
    };
    const std::int64_t size = static_cast<std::int64_t>(tx.size());
    const std::int64_t first = std::max<std::int64_t>(start, 0);
    const std::int64_t end = std::min<std::int64_t>(std::int64_t{start} + length, size);
    if (first != start || std::int64_t{start} + length > size) outOfRange = length > 0;
    for (std::int64_t at = first; at < end; ++at) tx[static_cast<std::size_t>(at)] = 0;

    if (oneByte || singleByteCodePage_) {
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const std::optional<std::uint8_t> byte = CodePage::CharToByte(chars[i]);
            if (!byte) {
                // The character has no code in the code page: its position keeps its 0.
                log_.LogError(kModule, kName, 0, kInvalidArgument);
                continue;
            }
            put(std::int64_t{start} + static_cast<std::int64_t>(i), *byte);
        }
    } else {
        const std::size_t pairs = static_cast<std::size_t>(length / 2);
        for (std::size_t i = 0; i < pairs && i < chars.size(); ++i) {
            const std::optional<std::int16_t> code = CodePage::CharToWideCode(chars[i]);
            if (!code) {
                log_.LogError(kModule, kName, 0, kInvalidArgument);
                continue;
            }
            const std::int32_t word = *code + kWideOffset;
            const std::int64_t at = std::int64_t{start} + 2 * static_cast<std::int64_t>(i);
            put(at, static_cast<std::uint8_t>(word % 256));
            put(at + 1, static_cast<std::uint8_t>(word / 256));
        }
    }
    if (outOfRange) log_.LogError(kModule, kName, 0, kOutOfRange);
    return 0;
}

double Codecs::BAtoDate(std::int32_t start) {
    const std::vector<std::uint8_t>& rx = buf_.RxBuf;
    if (!fits(rx, start, 8)) {
        log_.LogError(kModule, "BAtoDate", 0, kOutOfRange);
        headerCorrupt_ = true;
        return 0.0;
    }
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= static_cast<std::uint64_t>(rx[static_cast<std::size_t>(start + i)]) << (8 * i);
    }
    double date;
    std::memcpy(&date, &bits, sizeof date);
    return OleDate::isValid(date) ? date : 0.0;
}

std::int16_t Codecs::DatetoBA(std::int32_t start, double value) {
    std::vector<std::uint8_t>& tx = buf_.TxBuf;
    if (!fits(tx, start, 8)) {
        log_.LogError(kModule, "DatetoBA", 0, kOutOfRange);
        return 1;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) {
        tx[static_cast<std::size_t>(start + i)] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    return 0;
}

float Codecs::BAtoSingle(std::int32_t start) {
    const std::vector<std::uint8_t>& rx = buf_.RxBuf;
    if (!fits(rx, start, 4)) return kErasedSingle;
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= static_cast<std::uint32_t>(rx[static_cast<std::size_t>(start + i)]) << (8 * i);
    }
    if (bits == 0xFFFFFFFFu) return kErasedSingle;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
