#include "support/HeaderBytes.h"
#include "support/SimStation.h"
#include "tracer/BatteryEstimate.h"
#include "tracer/HeaderDecode.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The station's local time is 15 June 2026 10:00:00 at the start of every test.
double At(int day, int hour, int minute, int second = 0) {
    return OleDate::fromParts({2026, 6, day, hour, minute, second});
}

constexpr float kErased = -50000.0f;

// Hours are counted as hour boundaries between the battery date and now, at least one. A drain
// figure of 0.048 per hour takes 0.1 % an hour from the default capacity of 48.
TEST(BatteryEstimate, CountsWholeHourBoundariesSinceTheBatteryDate) {
    struct Case {
        double batteryDate;
        float expected;
    };
    const Case cases[] = {
        {At(15, 10, 0), 99.9f},      // installed this very hour: one hour at least
        {At(15, 9, 59, 59), 99.9f},  // one second ago, but across an hour boundary
        {At(15, 9, 0), 99.9f},      {At(15, 8, 59, 59), 99.8f},  // two boundaries
        {At(14, 10, 30), 97.6f},                                 // 24 boundaries
        {At(13, 23, 0), 96.5f},                                  // 35
        {At(16, 0, 0), 99.9f},                                   // in the future: one hour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(OleDate::format(c.batteryDate));
        SimStation s("");
        TracerInfo& info = s.station.header.Info;
        info.BatteryDate = c.batteryDate;
        info.DrainRate = 0.048f;
        EXPECT_NEAR(EstimateBattery(s.station), c.expected, 1e-4);
    }
}

TEST(BatteryEstimate, TheCurrentHourIsTakenWhole) {
    SimStation s("");
    TracerInfo& info = s.station.header.Info;
    info.DrainRate = 0.048f;
    info.BatteryDate = At(15, 10, 0);
    s.localTime.setDate(At(15, 10, 59, 59));
    EXPECT_NEAR(EstimateBattery(s.station), 99.9f, 1e-4);
    s.clock.advance(1.0);  // 11:00:00
    EXPECT_NEAR(EstimateBattery(s.station), 99.9f, 1e-4);
    s.localTime.setDate(At(15, 12, 0, 0));
    EXPECT_NEAR(EstimateBattery(s.station), 99.8f, 1e-4);
}

TEST(BatteryEstimate, TracersOwnDrainFigureOnlyInsideItsRange) {
    struct Case {
        float drain;
        float expected;  // one hour on the default capacity
    };
    const float viaSetting = 100.0f * (1.0f - 0.022f / 48.0f);
    const Case cases[] = {
        {0.048f, 99.9f},
        {0.0101f, 100.0f * (1.0f - 0.0101f / 48.0f)},
        {0.0599f, 100.0f * (1.0f - 0.0599f / 48.0f)},
        {0.0099f, viaSetting},
        {0.0601f, viaSetting},
        {0.0f, viaSetting},
        {-0.03f, viaSetting},
        {kErased, viaSetting},
        {std::numeric_limits<float>::quiet_NaN(), viaSetting},
        {std::numeric_limits<float>::infinity(), viaSetting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drain);
        SimStation s("");
        s.station.header.Info.BatteryDate = At(15, 10, 0);
        s.station.header.Info.DrainRate = c.drain;
        EXPECT_NEAR(EstimateBattery(s.station), c.expected, 1e-4);
    }
}

// Used = 0.022 (one hour) + 1.875e-5 x wakes x F + 6.94e-7 x 2 x wakes x 1.25, F = 15 for the
// pressure variant.
TEST(BatteryEstimate, WakeUpsDrainMoreOnThePressureVariant) {
    struct Case {
        std::int16_t variant;
        std::int32_t wakes;
        float expected;
    };
    const Case cases[] = {
        {1, 0, 99.954167f},      {1, 100000, 95.686458f},  // Used 2.0705
        {4, 100000, 95.686458f}, {3, 100000, 40.998958f},  // Used 28.3205
        {3, 16777215, 0.0f},  // far beyond the capacity: empty, not negative
        {1, 16777215, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << ", wakes " << c.wakes);
        SimStation s("");
        s.station.header.TracerVariant = c.variant;
        s.station.header.Info.BatteryDate = At(15, 10, 0);
        s.station.header.Info.DrainRate = kErased;
        s.station.header.Info.WakeCount = c.wakes;
        EXPECT_NEAR(EstimateBattery(s.station), c.expected, 2e-4);
    }
}

TEST(BatteryEstimate, StaysWithinNoneAndFull) {
    struct Case {
        const char* what;
        double batteryDate;
        float capacity;
        float expected;
    };
    const Case cases[] = {
        {"battery date the zero date", 0.0, 48.0f, 0.0f},
        {"battery date no date at all", std::numeric_limits<double>::quiet_NaN(), 48.0f, 0.0f},
        {"smaller capacity", At(15, 10, 0), 24.0f, 99.908333f},
        {"negative capacity", At(15, 10, 0), -48.0f, 100.0f},
        {"capacity 0: nothing to draw from", At(15, 10, 0), 0.0f, 0.0f},
        {"capacity beyond counting", At(15, 10, 0), std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimStation s("");
        s.station.battery.BatteryCapacity = c.capacity;
        s.station.header.Info.BatteryDate = c.batteryDate;
        s.station.header.Info.DrainRate = kErased;
        EXPECT_NEAR(EstimateBattery(s.station), c.expected, 1e-4);
    }
}

// The decoder stores the estimate rounded half to even: a fresh battery shows 100.
TEST(BatteryEstimate, DecoderRoundsThePercentHalfToEven) {
    struct Case {
        float hourlyDrain;  // one hour of it is all that was used
        float estimate;
        std::int16_t remaining;
    };
    const Case cases[] = {
        {0.022f, 99.954166f, 100},  // fresh battery with the default settings
        {0.24f, 99.5f, 100},       {0.72f, 98.5f, 98},      {1.2f, 97.5f, 98},
        {1.68f, 96.5f, 96},        {0.2f, 99.583336f, 100}, {0.28f, 99.416664f, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hourlyDrain);
        SimStation s("");
        s.station.battery.BatteryHourlyDrain = c.hourlyDrain;
        HeaderBytes h;
        h.date(header_offsets::BatteryDate, s.localTime.now());  // installed now, no wake-ups, no drain figure
        s.station.buffers.RxBuf = h.bytes;
        s.station.buffers.RxLen = 290;
        ASSERT_EQ(Format_VT3_HeaderB(s.station), 0);
        ASSERT_NEAR(EstimateBattery(s.station), c.estimate, 1e-5);
        EXPECT_EQ(s.station.header.Info.BatteryRemaining, c.remaining);
    }
}

}  // namespace
