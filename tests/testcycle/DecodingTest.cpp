#include "base/VirtualClock.h"
#include "support/FakePanel.h"
#include "testcycle/Decoding.h"
#include "tracer/TracerHeader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using Coefficients = std::vector<std::pair<int, float>>;  // (index, value); the rest 0

void SetChannel(TracerHeader& h, int ch, std::int16_t sensorCode, std::int16_t termCount,
                const Coefficients& coefficients, float gain = 1.0f, float offset = 0.0f) {
    ChannelRecord& c = h.Info.Channel[static_cast<std::size_t>(ch)];
    c = ChannelRecord{};
    c.SensorCode = sensorCode;
    c.TermCount = termCount;
    for (const auto& [k, v] : coefficients) c.Coefficients[static_cast<std::size_t>(k)] = v;
    c.CalGain = gain;
    c.CalOffset = offset;
}

// A header with the raw counts of a download: the arrays sized as the download sizes them.
TracerHeader WithRaw(const std::vector<float>& raw0, const std::vector<float>& raw1 = {}) {
    TracerHeader h;
    h.TracerType = kTracerTypeVANTO;
    h.Info.ReadingCount = static_cast<std::int32_t>(raw0.size());
    h.Info.ChannelCount = raw1.empty() ? 1 : 2;
    h.RawReadings0 = raw0;
    h.RawReadings0.resize(raw0.size() + 2, 0.0f);
    h.RawReadings1 = raw1;
    h.RawReadings1.resize(raw1.empty() ? 2 : raw1.size() + 2, 0.0f);
    return h;
}

struct DecodingTest : ::testing::Test {
    VirtualClock clock;
    FakePanel panel{clock};
};

TEST(PolynomialReading, TermsGainAndOffset) {
    struct Case {
        const char* name;
        std::int16_t termCount;
        Coefficients c;
        float gain;
        float offset;
        float raw;
        std::optional<float> expected;
        float gainAfter;
    };
    const float big = 3e38f;
    const Case cases[] = {
        {"two terms", 2, {{0, 1}, {1, 0.5f}}, 2, 1, 100, 103.0f, 2},
        {"gain 0 becomes 1", 2, {{0, 1}, {1, 0.5f}}, 0, 1, 100, 52.0f, 1},
        {"no terms", 0, {{0, 7}, {1, 3}}, 1, 0, 100, 7.0f, 1},
        {"negative count", -3, {{0, 7}, {1, 3}}, 1, 0, 100, 7.0f, 1},
        {"square term", 2, {{2, 0.5f}}, 1, 0, 4, 8.0f, 1},
        {"all sixteen", 15, {{15, 1}}, 1, 0, 2, 32768.0f, 1},
        {"past the coefficients", 16, {{0, 1}}, 0, 0, 2, std::nullopt, 0},
        {"value overflows single", 1, {{1, big}}, 1, 0, 2, std::nullopt, 1},
        {"gain overflows single", 0, {{0, big}}, 2, 0, 2, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TracerHeader h;
        SetChannel(h, 1, 1, c.termCount, c.c, c.gain, c.offset);
        EXPECT_EQ(PolynomialReading(h, c.raw, 1), c.expected);
        EXPECT_EQ(h.Info.Channel[1].CalGain, c.gainAfter);
    }
    TracerHeader h;
    EXPECT_EQ(PolynomialReading(h, 1, 2), std::nullopt) << "no channel 2";
}

TEST(LogPolynomialReading, ResistanceLogarithmAndFallback) {
    struct Case {
        const char* name;
        std::int16_t termCount;
        Coefficients c;
        float gain;
        float offset;
        float raw;
        float expected;
        float gainAfter;
    };
    const double l1000 = std::log(1000.0);
    const Case cases[] = {
        // R = 1000 x 500 / 500 = 1000.
        {"one term", 1, {{0, 1000}, {1, 10}, {2, 2}}, 1, 0,
         500, static_cast<float>(10 + 2 * l1000), 1},
        {"no terms", 0, {{0, 1000}, {1, 5}}, 3, 1, 500, 16.0f, 3},
        {"gain 0 becomes 1", 0, {{0, 1000}, {1, 5}}, 0, 0, 500, 5.0f, 1},
        {"fourteen terms reach C(15)", 14, {{0, 1000}, {15, 1}}, 1, 0,
         500, static_cast<float>(std::pow(l1000, 14)), 1},
        {"fifteen terms pass the coefficients", 15, {{0, 1000}, {1, 5}}, 0, 0, 500, -55.0f, 0},
        {"raw equal to C(0)", 1, {{0, 1000}, {1, 5}}, 0, 0, 1000, -55.0f, 0},
        {"negative resistance", 1, {{0, 1000}, {1, 5}}, 0, 0, 1500, -55.0f, 0},
        {"zero resistance", 1, {{0, 1000}, {1, 5}}, 0, 0, 0, -55.0f, 0},
        {"value overflows single", 1, {{0, 1000}, {2, 3e38f}}, 1, 0, 500, -55.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TracerHeader h;
        SetChannel(h, 0, 2, c.termCount, c.c, c.gain, c.offset);
        EXPECT_FLOAT_EQ(LogPolynomialReading(h, c.raw, 0), c.expected);
        EXPECT_EQ(h.Info.Channel[0].CalGain, c.gainAfter);
    }
}

TEST(CompensatedReading, PolynomialWithTemperatureTerms) {
    struct Case {
        const char* name;
        Coefficients c;
        float gain;
        float offset;
        float raw;
        float t;
        double expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // X = 20 + 10 = 30, P = 1 + 0.5 x 30 = 16, d = 25 - 20 = 5:
    // H = 16 + 0.1 x 5 + 0.01 x 25 + 0.001 x 5 x 16 + 0.0001 x 5 x 256 = 16.958.
    const Coefficients full = {{0, 1},      {1, 0.5f},     {7, 0.1f},  {8, 0.01f},
                               {9, 0.001f}, {10, 0.0001f}, {11, 10.0f}};
    const Case cases[] = {
        {"all terms", full, 2, 1, 20, 20, 2 * 16.958 + 1},
        {"gain 0 leaves the offset", full, 0, 1, 20, 20, 1},
        {"sixth power", {{6, 1}}, 1, 0, 2, 25, 64},
        {"overflow", {{6, 3e38f}, {10, 1}, {11, 3e38f}}, 1, 0, 1, 0, 0},
        {"temperature not a number", full, 1, 0, 20, nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TracerHeader h;
        SetChannel(h, 1, 3, 6, c.c, c.gain, c.offset);
        EXPECT_NEAR(CompensatedReading(h, c.raw, c.t), c.expected, 1e-5);
    }
}

TEST(CrossPolynomialReading, CrossTermsAndRawFallback) {
    struct Case {
        const char* name;
        Coefficients c;
        float raw;
        float t;
        double expected;
    };
    // A0 = 0.5 x 20, A1 = 1 + 0.01 x 100, A2 = 0.001 x 100 x 20, A3 = 1e-6 x 100 x 100 x 20,
    // A4 = 1e-5 x 100 x 20 x 20: 10 + 2 + 2 + 0.2 + 0.4.
    const Coefficients cross = {{0, 1}, {1, 0.01f}, {4, 0.5f}, {10, 0.001f}, {12, 1e-6f},
                                {13, 1e-5f}};
    const Case cases[] = {
        {"every term", cross, 100, 20, 14.6},
        {"above 500 gives the raw count", {{0, 600}}, 1234, 20, 1234},
        {"exactly 500", {{0, 500}}, 1234, 20, 500},
        {"sixth power of T", {{9, 1}}, 0, 2, 64},
        {"overflow gives the raw count", {{9, 3e38f}}, 77, 3e38f, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TracerHeader h;
        SetChannel(h, 1, 4, 0, c.c, 5, 5);  // no calibration is applied
        EXPECT_NEAR(CrossPolynomialReading(h, c.raw, c.t), c.expected, 1e-5);
    }
}

TEST_F(DecodingTest, Channel0BySensorCode) {
    struct Case {
        std::int16_t code;
        float expected;
    };
    // Polynomial 1000 + 2r; logarithmic C(1) = 2; raw count 100 otherwise; 0 for mA/V.
    const Case cases[] = {{0, 1200}, {1, 1200}, {2, 2},   {3, 100}, {4, 100},
                          {5, 100},  {6, 0},    {7, 100}, {255, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TracerHeader h = WithRaw({100, 100});
        SetChannel(h, 0, c.code, 1, {{0, 1000}, {1, 2}});
        ASSERT_TRUE(DecodeReadings(h, panel));
        ASSERT_EQ(h.Readings0.size(), 4u);
        EXPECT_FLOAT_EQ(h.Readings0[0], c.expected);
        EXPECT_FLOAT_EQ(h.Readings0[1], c.expected);
        EXPECT_EQ(h.Readings0[2], 0.0f);
        EXPECT_EQ(h.Readings1, std::vector<float>(2, 0.0f)) << "one channel";
    }
}

TEST_F(DecodingTest, Channel1BySensorCode) {
    struct Case {
        const char* name;
        std::int16_t code;
        std::int16_t tracerType;
        float expected;
    };
    // Channel 0 gives its raw count T = 20. Channel 1: C(0) = 1, C(1) = 0.5, C(7) = 0.1,
    // C(14) = 10, C(15) = 30, raw 10.
    const Case cases[] = {
        {"left 0", 0, 3, 0},
        {"polynomial 1 + 0.5 x 10", 1, 3, 6},
        {"logarithmic, negative resistance", 2, 3, -55},
        {"compensated 6 + 0.1 x 5", 3, 3, 6.5f},
        {"compensated needs the VANTO type", 3, 0, 0},
        {"cross 0.1 x 20^4 above 500 gives the raw count", 4, 3, 10},
        {"raw only on channel 0", 5, 3, 0},
        {"mA/V 10 + 20 x (6.5 - 4) / 16", 6, 3, 13.125f},
        {"unknown", 9, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TracerHeader h = WithRaw({20}, {10});
        h.TracerType = c.tracerType;
        SetChannel(h, 0, 5, 0, {});
        SetChannel(h, 1, c.code, 1, {{0, 1}, {1, 0.5f}, {7, 0.1f}, {14, 10}, {15, 30}});
        ASSERT_TRUE(DecodeReadings(h, panel));
        ASSERT_EQ(h.Readings1.size(), 3u);
        EXPECT_FLOAT_EQ(h.Readings1[0], c.expected);
        EXPECT_FLOAT_EQ(h.Readings0[0], 20);
    }
}

TEST_F(DecodingTest, Channel1UsesChannel0ValueAtTheSameIndex) {
    // Cross polynomial F = C(4) T + C(1) r: T from channel 0's linear conversion 2 x raw.
    TracerHeader h = WithRaw({5, 10, 15}, {1, 2, 3});
    SetChannel(h, 0, 1, 1, {{1, 2}});
    SetChannel(h, 1, 4, 0, {{1, 1}, {4, 1}});
    ASSERT_TRUE(DecodeReadings(h, panel));
    EXPECT_EQ(h.Readings0, (std::vector<float>{10, 20, 30, 0, 0}));
    EXPECT_EQ(h.Readings1, (std::vector<float>{11, 22, 33, 0, 0}));
}

TEST_F(DecodingTest, MilliampVoltSpan) {
    struct Case {
        float raw;
        float expected;
    };
    // V = 0.001 x raw milliamps, mapped from 4..20 onto 0..100.
    for (const Case c : {Case{12000, 50}, Case{4000, 0}, Case{20000, 100}, Case{0, -25}}) {
        SCOPED_TRACE(c.raw);
        TracerHeader h = WithRaw({0}, {c.raw});
        SetChannel(h, 0, 6, 0, {});
        SetChannel(h, 1, 6, 1, {{1, 0.001f}, {14, 0}, {15, 100}});
        ASSERT_TRUE(DecodeReadings(h, panel));
        EXPECT_NEAR(h.Readings1[0], c.expected, 1e-3);
    }
}

TEST_F(DecodingTest, TrailingDisconnectRule) {
    struct Case {
        const char* name;
        std::int16_t sensorCode;
        float mode;  // Coefficients(11) of channel 0
        std::vector<float> raw;
        std::int32_t countAfter;
        bool message;
    };
    const Case cases[] = {
        {"two trailing disconnects", 6, 2, {100, 200, 65000, 65535}, 2, false},
        {"mode 3", 6, 3, {100, 200, 65000}, 2, false},
        {"64000 is still valid", 6, 2, {100, 200, 64000}, 3, false},
        {"one reading would be left", 6, 2, {100, 65000}, 2, true},
        {"all disconnected", 6, 3, {65000, 65000, 65000}, 3, true},
        {"a single disconnected reading", 6, 2, {65000}, 1, true},
        {"2.5 rounds to 2", 6, 2.5f, {100, 200, 65000}, 2, false},
        {"1.5 rounds to 2", 6, 1.5f, {100, 200, 65000}, 2, false},
        {"3.5 rounds to 4", 6, 3.5f, {100, 200, 65000}, 3, false},
        {"mode 1", 6, 1, {100, 200, 65000}, 3, false},
        {"erased mode", 6, -50000, {100, 200, 65000}, 3, false},
        {"not a mA/V channel", 5, 2, {100, 200, 65000}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePanel boxes(clock);
        TracerHeader h = WithRaw(c.raw);
        SetChannel(h, 0, c.sensorCode, 0, {{11, c.mode}});
        ASSERT_TRUE(DecodeReadings(h, boxes));
        EXPECT_EQ(h.Info.ReadingCount, c.countAfter);
        EXPECT_EQ(h.Readings0.size(), c.raw.size() + 2) << "the arrays keep their size";
        ASSERT_EQ(boxes.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            const FakePanel::Message& m = boxes.messages[0];
            EXPECT_EQ(m.text, "No Valid Data Found.  <Strip trailing disconnect mAV data routine>");
            EXPECT_EQ(m.title, "Error in mAV Tracer Data");
            EXPECT_EQ(m.icon, MsgIcon::Critical);
            EXPECT_EQ(m.buttons, MsgButtons::Ok);
        }
    }
}

// A decoding that breaks off reports failure; the readings not reached stay 0 and the trailing
// rule is not applied.
TEST_F(DecodingTest, ErrorsEndTheDecodingAsFailure) {
    struct Case {
        const char* name;
        std::function<void(TracerHeader&)> setUp;
        std::vector<float> readings0;
    };
    const Case cases[] = {
        {"polynomial past the coefficients on channel 0",
         [](TracerHeader& h) { SetChannel(h, 0, 1, 16, {{0, 1}}); },
         {0, 0, 0, 0, 0}},
        {"polynomial overflow at the second reading",
         [](TracerHeader& h) { SetChannel(h, 0, 1, 1, {{1, 1e34f}}); },
         {1e36f, 0, 0, 0, 0}},
        {"polynomial past the coefficients on channel 1",
         [](TracerHeader& h) {
             h.Info.ChannelCount = 2;
             h.RawReadings1.assign(5, 1.0f);
             SetChannel(h, 0, 5, 0, {});
             SetChannel(h, 1, 1, 16, {});
         },
         {100, 0, 0, 0, 0}},
        // Channel 0 a mA/V input whose last counts are disconnects: the trailing rule would
        // show its box if it ran.
        {"mA/V span overflows single",
         [](TracerHeader& h) {
             h.Info.ChannelCount = 2;
             h.RawReadings0 = {100, 65535, 65535, 0, 0};
             h.RawReadings1.assign(5, 100.0f);
             SetChannel(h, 0, 6, 0, {});
             SetChannel(h, 1, 6, 1, {{1, 1}, {14, -3e38f}, {15, 3e38f}});
         },
         {0, 0, 0, 0, 0}},
        {"raw arrays shorter than the count",
         [](TracerHeader& h) {
             h.RawReadings0.resize(2);
             SetChannel(h, 0, 5, 0, {});
         },
         {100, 65535, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePanel boxes(clock);
        TracerHeader h = WithRaw({100, 65535, 200});
        c.setUp(h);
        // A mA/V mode on channel 0 whose trailing rule would otherwise show its box.
        h.Info.Channel[0].Coefficients[11] = 2;
        EXPECT_FALSE(DecodeReadings(h, boxes));
        EXPECT_EQ(h.Readings0, c.readings0);
        EXPECT_TRUE(boxes.messages.empty());
        EXPECT_EQ(h.Info.ReadingCount, 3);
    }
}

TEST_F(DecodingTest, ReadingCountWithinTheSixteenBitIndex) {
    for (const std::int32_t count : {32768, 32769}) {
        SCOPED_TRACE(count);
        TracerHeader h = WithRaw(std::vector<float>(static_cast<std::size_t>(count), 7.0f));
        SetChannel(h, 0, 5, 0, {});
        EXPECT_EQ(DecodeReadings(h, panel), count == 32768);
        // The readings are sized either way; past the index's reach they all stay 0.
        ASSERT_EQ(h.Readings0.size(), static_cast<std::size_t>(count) + 2);
        EXPECT_EQ(h.Readings0[0], count == 32768 ? 7.0f : 0.0f);
        EXPECT_EQ(h.Readings0[32767], count == 32768 ? 7.0f : 0.0f);
    }
}

}  // namespace
