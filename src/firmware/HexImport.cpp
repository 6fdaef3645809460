#include "firmware/HexImport.h"

#include <fstream>
#include <optional>

namespace {

using namespace hex_import;

// Character positions of a record, counted from 0 (the layout counts from 1).
constexpr std::size_t kByteCountAt = 1;   // 2 digits
constexpr std::size_t kAddressAt = 3;     // 4 digits
constexpr std::size_t kTypeAt = 7;        // 2 characters
constexpr std::size_t kDataAt = 9;        // 2 digits a byte
const char* const kDataRecordType = "00";

constexpr std::int32_t kHighestSignedAddress = 32767;
constexpr std::int16_t kMostDataRecords = 32767;

// The value of a run of hexadecimal digits (either case), or nothing when a character is not one.
std::optional<std::uint32_t> HexValue(const std::string& digits) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return value;
}

std::string LinePrefix(std::int32_t line) { return "Line " + std::to_string(line) + ": "; }

std::string NotHexDescription(std::int32_t line, const std::string& field, const std::string& text) {
    return LinePrefix(line) + "the " + field + " \"" + text + "\" is not a hexadecimal number.";
}

FirmwareImport& Fail(FirmwareImport& r, std::int32_t line, std::string description) {
    r.outcome = HexImportOutcome::Failed;
    r.line = line;
    r.errorDescription = std::move(description);
    return r;
}

// Reads the records of an open file into the image. Leaves the outcome at Imported or sets the
// reason the import stopped.
void ParseRecords(std::istream& in, FirmwareImport& r) {
    r.outcome = HexImportOutcome::Imported;
    std::string text;
    std::int32_t line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r') text.pop_back();

        if (text.size() < kTypeAt + 2 || text.compare(kTypeAt, 2, kDataRecordType) != 0) continue;

        if (r.DataRecordCount == kMostDataRecords) {
            Fail(r, line, LinePrefix(line) + "the file holds more than 32767 data records.");
            return;
        }
        ++r.DataRecordCount;

        const std::string countText = text.substr(kByteCountAt, 2);
        const std::optional<std::uint32_t> count = HexValue(countText);
        if (!count) {
            Fail(r, line, NotHexDescription(line, "byte count", countText));
            return;
        }
        const std::string addressText = text.substr(kAddressAt, 4);
        const std::optional<std::uint32_t> rawAddress = HexValue(addressText);
        if (!rawAddress) {
            Fail(r, line, NotHexDescription(line, "address", addressText));
            return;
        }
        // Four digits read as a signed 16-bit number: 8000 to FFFF are -32768 to -1.
        const std::int32_t address = static_cast<std::int32_t>(*rawAddress) -
                                     (*rawAddress >= 0x8000u ? 0x10000 : 0);

        // The first data record fixes the start; a record counter (rather than comparing with the
        // placeholder) keeps a first record at FF9D from being taken for "no start yet".
        if (r.DataRecordCount == 1) {
            r.ImageStartAddress = address;
        } else if (address != r.NextAddress) {
            r.outcome = HexImportOutcome::NotContiguous;
            r.line = line;
            return;
        }

        const std::int32_t next = address + static_cast<std::int32_t>(*count);
        if (next > kHighestSignedAddress) {
            Fail(r, line,
                 LinePrefix(line) + "the data record at address " + addressText + " with " +
                     std::to_string(*count) +
                     " bytes reaches past address 7FFE, the highest a load below 8000 can use.");
            return;
        }
        r.NextAddress = static_cast<std::int16_t>(next);

        // The data field: two digits a byte, fewer characters if the line is shorter; a last
        // single character is one digit.
        const std::size_t available = text.size() - kDataAt;
        const std::size_t wanted = static_cast<std::size_t>(*count) * 2;
        const std::string data = text.substr(kDataAt, wanted < available ? wanted : available);
        for (std::size_t i = 0; i < data.size(); i += 2) {
            const std::string pair = data.substr(i, 2);
            const std::optional<std::uint32_t> value = HexValue(pair);
            if (!value) {
                Fail(r, line, NotHexDescription(line, "data byte", pair));
                return;
            }
            if (r.ImageLength >= ImageSize) {
                Fail(r, line,
                     LinePrefix(line) + "the file holds more data than the firmware image (at most " +
                         std::to_string(MaximumDataLength) + " bytes).");
                return;
            }
            r.FirmwareImage[static_cast<std::size_t>(r.ImageLength)] =
                static_cast<std::uint8_t>(*value);
            ++r.ImageLength;
        }
    }
    if (in.bad()) {
        Fail(r, line,
             line > 0 ? "The file could not be read after line " + std::to_string(line) + "."
                      : std::string("The file could not be read."));
        return;
    }
    r.line = line;
}

}  // namespace

FirmwareImport ImportFirmwareFile(const std::filesystem::path& file) {
    FirmwareImport r;
    r.FirmwareImage.assign(static_cast<std::size_t>(ImageSize), 0);

    // The stream closes the file on every way out of this function.
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    if (!in || std::filesystem::is_directory(file, ec)) {
        r.outcome = HexImportOutcome::CannotOpen;
        r.errorDescription = "The file " + file.u8string() + " could not be opened.";
        return r;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length < 0 || !in) {
        r.outcome = HexImportOutcome::CannotOpen;
        r.errorDescription = "The length of the file " + file.u8string() + " could not be read.";
        return r;
    }
    r.FileLength = static_cast<std::uintmax_t>(length);
    if (r.FileLength < MinimumFileLength) {
        r.outcome = HexImportOutcome::TooShort;
        return r;
    }

    ParseRecords(in, r);
    if (r.outcome != HexImportOutcome::Imported) return r;

    // The fill after the data must fit in the image as well.
    if (r.ImageLength > MaximumDataLength) {
        return Fail(r, r.line,
                    "The file holds " + std::to_string(r.ImageLength) +
                        " data bytes; at most " + std::to_string(MaximumDataLength) +
                        " fit in the firmware image.");
    }
    for (std::int32_t i = 0; i < FillLength; ++i) {
        r.FirmwareImage[static_cast<std::size_t>(r.ImageLength + i)] = 0xFF;
    }
    return r;
}
