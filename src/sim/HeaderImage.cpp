#include "sim/HeaderImage.h"

#include <cstring>
#include <limits>

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "the tracer stores IEEE-754 singles");
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8,
              "the tracer stores IEEE-754 doubles");

HeaderImage::HeaderImage(std::uint8_t fill) : bytes_(HeaderLayout::kSize, fill) {}

void HeaderImage::putLittleEndian(std::size_t offset, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (offset + i >= bytes_.size()) return;
        bytes_[offset + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

HeaderImage& HeaderImage::put8(std::size_t offset, std::uint8_t value) {
    putLittleEndian(offset, value, 1);
    return *this;
}

HeaderImage& HeaderImage::put16(std::size_t offset, std::uint16_t value) {
    putLittleEndian(offset, value, 2);
    return *this;
}

HeaderImage& HeaderImage::put24(std::size_t offset, std::uint32_t value) {
    putLittleEndian(offset, value & 0xFFFFFFu, 3);
    return *this;
}

HeaderImage& HeaderImage::putFloat(std::size_t offset, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putLittleEndian(offset, bits, 4);
    return *this;
}

HeaderImage& HeaderImage::putDouble(std::size_t offset, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putLittleEndian(offset, bits, 8);
    return *this;
}

HeaderImage& HeaderImage::putText(std::size_t offset, std::size_t size, const std::string& text) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        put8(offset + i, static_cast<std::uint8_t>(c));
    }
    return *this;
}

HeaderImage& HeaderImage::fill(std::size_t offset, std::size_t size, std::uint8_t value) {
    for (std::size_t i = 0; i < size; ++i) put8(offset + i, value);
    return *this;
}

HeaderImage& HeaderImage::putChannel(int index, const SimChannel& channel) {
    using namespace HeaderLayout;
    const std::size_t base = index == 0 ? kChannel0 : kChannel1;
    fill(base, kChannelSize, 0x00);
    put8(base + SensorCode, channel.sensorCode);
    put8(base + TermCount, channel.termCount);
    for (std::size_t k = 0; k < channel.coefficients.size(); ++k) {
        putFloat(base + Coefficients + 4 * k, channel.coefficients[k]);
    }
    putFloat(base + CalOffset, channel.calOffset);
    putFloat(base + CalGain, channel.calGain);
    return *this;
}
