// The decoding of downloaded counts into readings, and their formatting for the result table,
// for any header the tracer can report: channel count, sensor codes, term counts, coefficients
// and calibration as any bytes give them, any reading count and arrays of any size.

#include "FuzzSupport.h"
#include "base/VirtualClock.h"
#include "support/FakePanel.h"
#include "testcycle/Decoding.h"
#include "tracer/DisplaySettings.h"
#include "tracer/TracerHeader.h"
#include "tracer/Units.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

float AnyFloat(FuzzedDataProvider& in) {
    const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Raw counts are 16-bit words.
void FillCounts(FuzzedDataProvider& in, std::vector<float>& raw, std::size_t size) {
    raw.assign(size, 0.0f);
    for (float& r : raw) r = static_cast<float>(in.ConsumeIntegral<std::uint16_t>());
}

void CheckLimited(float value, float low, float high) {
    FUZZ_CHECK(value >= low && value <= high);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static VirtualClock clock;
    static FakePanel panel(clock);
    static const DisplaySettings display;
    FuzzedDataProvider in(data, size);

    TracerHeader h;
    h.TracerType = kTracerTypeVANTO;
    // The channel count is an ASCII digit less 48; codes and term counts are single bytes.
    h.Info.ChannelCount = in.ConsumeIntegralInRange<std::int16_t>(-48, 207);
    h.TracerVariant = in.ConsumeIntegralInRange<std::int16_t>(1, 5);
    h.Info.SensorKind = in.ConsumeBool() ? 8 : 0;
    for (ChannelRecord& ch : h.Info.Channel) {
        ch.SensorCode = in.ConsumeIntegral<std::uint8_t>();
        ch.TermCount = in.ConsumeIntegral<std::uint8_t>();
        for (float& c : ch.Coefficients) c = AnyFloat(in);
        ch.CalOffset = AnyFloat(in);
        ch.CalGain = AnyFloat(in);
    }
    // A count from the header's logged-byte count (at most 32,768), mostly a test run's few.
    h.Info.ReadingCount = in.ConsumeIntegralInRange<int>(0, 15) != 0
                              ? in.ConsumeIntegralInRange<std::int32_t>(0, 40)
                              : in.ConsumeIntegralInRange<std::int32_t>(-2, 32769);

    // The raw arrays as the download sizes them, or of any size.
    const std::int32_t count = std::max(h.Info.ReadingCount, 0);
    std::size_t size0 = static_cast<std::size_t>(count) + 2;
    std::size_t size1 = h.Info.ChannelCount == 1 ? 2 : size0;
    if (in.ConsumeBool()) {
        size0 = in.ConsumeIntegralInRange<std::size_t>(0, size0 + 2);
        size1 = in.ConsumeIntegralInRange<std::size_t>(0, size0 + 2);
    }
    FillCounts(in, h.RawReadings0, size0);
    FillCounts(in, h.RawReadings1, size1);

    DecodeReadings(h, panel);

    // The result table's formatting of every decoded value.
    const std::size_t rows = std::min(static_cast<std::size_t>(std::max(h.Info.ReadingCount, 0)),
                                      h.Readings0.size());
    for (std::size_t i = 0; i < rows; ++i) {
        float t = h.Readings0[i];
        FormatTemperature(display, t, true);
        CheckLimited(t, -100.0f, 500.0f);
        if (i < h.Readings1.size()) {
            float second = h.Readings1[i];
            FormatHumidity(display, second, t, true);
            CheckLimited(second, -2.0f, 110.0f);
            float pressure = h.Readings1[i];
            FormatPressure(display, pressure, true);
            CheckLimited(pressure, -50.0f, 250.0f);
        }
    }
    panel.messages.clear();
    return 0;
}
