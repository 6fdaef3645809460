#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One channel of the tracer as its header describes it.
struct ChannelRecord {
    std::int16_t SensorCode = 0;
    std::int16_t TermCount = 0;
    std::array<float, 16> Coefficients{};
    float CalOffset = 0;
    float CalGain = 0;
};

// The part of the header that programming copies as a whole.
struct TracerInfo {
    std::string FirmwareRevision;
    std::int16_t SensorKind = 0;      // 8 = second temperature; 0 = not set
    std::int16_t ChannelCount = 0;    // 1 or 2 (0 is treated as 1)
    std::int16_t BatteryRemaining = 0;
    std::int16_t StatusByte = 0;      // above 127: the tracer has reset
    double StartTime = 0;             // date value
    std::int32_t SampleInterval = 0;
    std::string TracerLabel;
    std::string SerialNumber;
    std::int32_t ReadingCount = 0;    // readings per channel
    double BatteryDate = 0;           // date value
    float DrainRate = 0;
    std::array<ChannelRecord, 2> Channel{};
    std::int32_t StartDelay = 0;
    std::int32_t WakeCount = 0;
    bool HeaderCorrupt = false;
};

// The decoded header of the tracer in the cradle, with its reading arrays.
struct TracerHeader {
    std::int16_t TracerType = 0;      // 3 = VANTO, set once at start-up
    std::int16_t TracerVariant = 0;   // 1..5
    TracerInfo Info;

    std::vector<float> Readings0, Readings1;
    std::vector<float> RawReadings0, RawReadings1;
};

constexpr std::int16_t kTracerTypeVANTO = 3;

// Values of TracerHeader::TracerVariant.
constexpr std::int16_t kVariantPlain = 1;
constexpr std::int16_t kVariantHumidity = 2;
constexpr std::int16_t kVariantPressure = 3;
constexpr std::int16_t kVariantTwoTemperatures = 4;
constexpr std::int16_t kVariantMilliampVolt = 5;

// TracerInfo::SensorKind of a second temperature channel.
constexpr std::int16_t kSensorKindSecondTemperature = 8;
