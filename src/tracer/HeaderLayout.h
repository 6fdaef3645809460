#pragma once

#include <cstdint>

// Where the fields lie in the tracer's 290-byte header block (memory address 0). The addresses
// double as RxBuf indices of a header answer and as write addresses into the header.
namespace header_layout {

constexpr std::int32_t kBlockSize = 290;

constexpr std::int32_t FirmwareRevision = 0;  // 1 character
constexpr std::int32_t WakeCount = 1;         // 3 bytes
constexpr std::int32_t kLoggedBytes = 4;       // 2 bytes, 2 per reading
constexpr std::int32_t StartDelay = 6;        // 3 bytes, seconds
constexpr std::int32_t SampleInterval = 9;    // 2 bytes
constexpr std::int32_t StatusByte = 11;       // bit 7: the tracer has reset
constexpr std::int32_t StartTime = 12;        // date value
constexpr std::int32_t TracerLabel = 20;      // 8 characters
constexpr std::int32_t BatteryDate = 28;      // date value
constexpr std::int32_t SerialNumber = 36;     // 8 characters, one byte each
constexpr std::int32_t DrainRate = 58;        // IEEE single
constexpr std::int32_t ChannelCount = 69;     // ASCII digit

constexpr std::int32_t kTextLength = 8;
constexpr std::int32_t kWakeCountBytes = 3;

// Channel descriptors: 82 bytes each, channel 0 first.
constexpr std::int32_t kChannel0 = 94;
constexpr std::int32_t kChannelSize = 82;
constexpr std::int32_t kChannelSensorCode = 0;
constexpr std::int32_t kChannelTermCount = 1;
constexpr std::int32_t kChannelCoefficients = 10;  // 16 IEEE singles
constexpr std::int32_t kChannelCalOffset = 74;
constexpr std::int32_t kChannelCalGain = 78;

}  // namespace header_layout
