#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Where the fields of the tracer's 290-byte header lie.
namespace HeaderLayout {
constexpr std::size_t kSize = 290;
constexpr std::size_t kRevision = 0;         // 1 byte, revision character
constexpr std::size_t WakeCount = 1;        // 3 bytes, activity counter
constexpr std::size_t kLoggedBytes = 4;      // 2 bytes, size of the logged data
constexpr std::size_t StartDelay = 6;       // 3 bytes, seconds
constexpr std::size_t kInterval = 9;         // 2 bytes
constexpr std::size_t Status = 11;          // 1 byte, bit 7 = the tracer has reset
constexpr std::size_t kStartDate = 12;       // 8 bytes, date value
constexpr std::size_t Label = 20;           // 8 bytes, text
constexpr std::size_t BatteryDate = 28;     // 8 bytes, date value
constexpr std::size_t SerialNumber = 36;    // 8 bytes, one byte per character
constexpr std::size_t DrainRate = 58;       // 4 bytes, IEEE single; 0xFF x 4 when absent
constexpr std::size_t ChannelCount = 69;    // 1 byte, ASCII digit
constexpr std::size_t kChannel0 = 94;        // 82-byte channel descriptor
constexpr std::size_t kChannel1 = 176;       // 82-byte channel descriptor
constexpr std::size_t kDescription = 258;    // 32 bytes, text
constexpr std::size_t kChannelSize = 82;
// Inside a channel descriptor.
constexpr std::size_t SensorCode = 0;
constexpr std::size_t TermCount = 1;
constexpr std::size_t Coefficients = 10;    // 16 IEEE singles
constexpr std::size_t CalOffset = 74;
constexpr std::size_t CalGain = 78;
}  // namespace HeaderLayout

// One channel's sensor description as the tracer stores it.
struct SimChannel {
    std::uint8_t sensorCode = 1;
    std::uint8_t termCount = 1;
    std::array<float, 16> coefficients{};
    float calOffset = 0.0f;
    float calGain = 1.0f;
};

// Builds a header image field by field, little-endian as the tracer keeps it. Writes that would
// pass the end of the header are left out.
class HeaderImage {
public:
    explicit HeaderImage(std::uint8_t fill = 0x00);

    HeaderImage& put8(std::size_t offset, std::uint8_t value);
    HeaderImage& put16(std::size_t offset, std::uint16_t value);
    HeaderImage& put24(std::size_t offset, std::uint32_t value);
    HeaderImage& putFloat(std::size_t offset, float value);
    HeaderImage& putDouble(std::size_t offset, double value);
    // `text` in a field of `size` bytes, one byte per character, padded with blanks.
    HeaderImage& putText(std::size_t offset, std::size_t size, const std::string& text);
    HeaderImage& fill(std::size_t offset, std::size_t size, std::uint8_t value);
    HeaderImage& putChannel(int index, const SimChannel& channel);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void putLittleEndian(std::size_t offset, std::uint64_t value, std::size_t size);

    std::vector<std::uint8_t> bytes_;
};
