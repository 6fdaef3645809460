// The header decoder (with its sanity check and the battery estimate) on any answer bytes, any
// battery settings the settings file can give and any local date.
//
// Input: the date (4 bytes), the single-byte code page flag, five battery settings (4 bytes
// each, taken when the file could give them), the buffer's size rule, then the answer bytes.

#include "FuzzSupport.h"
#include "base/LocalTime.h"
#include "base/VirtualClock.h"
#include "sim/SimCradle.h"
#include "support/FakePanel.h"
#include "tracer/HeaderDecode.h"
#include "tracer/HeaderLayout.h"
#include "tracer/Station.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The latest date value (31 December 9999).
constexpr double kLastDate = 2958465.0;

float AsFloat(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A battery setting as "Battery.ini" can set it: finite and not 0 (else the default stays).
void TakeSetting(FuzzedDataProvider& in, float& setting) {
    const float value = AsFloat(in.ConsumeIntegral<std::uint32_t>());
    if (std::isfinite(value) && value != 0.0f) setting = value;
}

struct DecoderStation {
    VirtualClock clock;
    ClockLocalTime localTime{clock, 0.0};
    SimCradle cradle{clock};
    FakePanel panel{clock};
    // The decoder logs every step that fails: to a folder that is not there, so that the
    // entries cost no disk writes (a log that cannot be written is skipped).
    Station station{clock, panel, localTime, cradle, ScratchFolder() / "absent"};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DecoderStation s;
    Station& station = s.station;
    FuzzedDataProvider in(data, size);

    // Everything the decoder reads starts as a fresh start-up leaves it.
    station.header = TracerHeader{};
    station.header.TracerType = kTracerTypeVANTO;
    station.battery = BatterySettings{};

    const auto day = in.ConsumeIntegralInRange<std::uint32_t>(0, static_cast<std::uint32_t>(kLastDate));
    s.localTime.setDate(day + in.ConsumeIntegral<std::uint16_t>() / 65536.0);
    station.SingleByteCodePage = in.ConsumeBool();
    const float hourly = AsFloat(in.ConsumeIntegral<std::uint32_t>());
    if (hourly > 0.01f && hourly < 0.05f) station.battery.BatteryHourlyDrain = hourly;
    TakeSetting(in, station.battery.BatteryWakeDrain);
    TakeSetting(in, station.battery.BatteryReadingDrain);
    TakeSetting(in, station.battery.BatteryWakeScale);
    TakeSetting(in, station.battery.BatteryCapacity);
    // The receive buffer as a read leaves it (257 bytes, then steps of 256), or exactly the
    // bytes given.
    const bool asRead = in.ConsumeBool();

    std::vector<std::uint8_t> answer = in.ConsumeRemainingBytes<std::uint8_t>();
    FrameBuffers& buf = station.buffers;
    buf.RxLen = static_cast<std::int32_t>(answer.size());
    if (asRead) answer.resize(257 + (answer.size() / 256) * 256, 0);
    buf.RxBuf = std::move(answer);

    const std::int16_t status = Format_VT3_HeaderB(station);
    FUZZ_CHECK(status == 0 || status == 5);
    const std::int16_t battery = station.header.Info.BatteryRemaining;
    FUZZ_CHECK(battery >= 0 && battery <= 100);
    return 0;
}
