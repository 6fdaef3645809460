#include "support/HeaderBytes.h"
#include "sim/SimTracer.h"
#include "support/SimStation.h"
#include "tracer/HeaderDecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const std::vector<std::uint8_t> kHeaderReadFrame = {0xFF, 0x21, 0x52, 0x07, 0x00, 0x00, 0x22, 0x01};

// Decodes `bytes` as if they had just arrived as a header answer.
std::int16_t Decode(Station& station, const std::vector<std::uint8_t>& bytes) {
    station.buffers.RxBuf = bytes;
    station.buffers.RxLen = static_cast<std::int32_t>(bytes.size());
    return Format_VT3_HeaderB(station);
}

std::string Text(const std::vector<std::uint8_t>& memory, std::size_t at, std::size_t length) {
    return std::string(memory.begin() + static_cast<long>(at),
                       memory.begin() + static_cast<long>(at + length));
}

TEST(HeaderDecode, TakesEveryFieldFromItsPlace) {
    SimStation s("");
    const double start = OleDate::fromParts({2026, 5, 1, 8, 30, 0});
    const double battery = OleDate::fromParts({2026, 1, 2, 3, 0, 0});
    HeaderBytes h;
    h.put(header_offsets::kRevision, 'Q')
        .number(header_offsets::WakeCount, 0x030201, 3)
        .number(header_offsets::kLoggedBytes, 40, 2)
        .number(header_offsets::StartDelay, 0x0A0B0C, 3)
        .number(header_offsets::kInterval, 0x1234, 2)
        .put(header_offsets::Status, 0x85)
        .date(header_offsets::kStartDate, start)
        .text(header_offsets::Label, "Cold-01 ")
        .date(header_offsets::BatteryDate, battery)
        .text(header_offsets::SerialNumber, "VT123456")
        .single(header_offsets::DrainRate, 0.03f)
        .put(header_offsets::kChannel0, 7)
        .put(header_offsets::kChannel0 + header_offsets::TermCount, 5)
        .put(header_offsets::kChannel1, 9)
        .put(header_offsets::kChannel1 + header_offsets::TermCount, 3);
    for (int k = 0; k < 16; ++k) {
        h.single(header_offsets::kChannel0 + 10 + 4 * static_cast<std::size_t>(k), 1.5f * static_cast<float>(k));
        h.single(header_offsets::kChannel1 + 10 + 4 * static_cast<std::size_t>(k), -2.0f * static_cast<float>(k));
    }
    h.single(header_offsets::kChannel0 + 74, 0.25f).single(header_offsets::kChannel0 + 78, 1.125f).erase(header_offsets::kChannel1 + 74, 4).single(header_offsets::kChannel1 + 78, 3.0f);

    ASSERT_EQ(Decode(s.station, h.bytes), 0);

    const TracerInfo& info = s.station.header.Info;
    EXPECT_EQ(info.FirmwareRevision, "Q");
    EXPECT_EQ(info.WakeCount, 0x030201);
    EXPECT_EQ(info.ReadingCount, 20);
    EXPECT_EQ(info.StartDelay, 0x0A0B0C);
    EXPECT_EQ(info.SampleInterval, 0x1234);
    EXPECT_EQ(info.StatusByte, 0x85);
    EXPECT_EQ(info.StartTime, start);
    EXPECT_EQ(info.TracerLabel, "Cold-01 ");
    EXPECT_EQ(info.BatteryDate, battery);
    EXPECT_EQ(info.SerialNumber, "VT123456");
    EXPECT_EQ(info.DrainRate, 0.03f);
    EXPECT_EQ(info.ChannelCount, 1);
    EXPECT_FALSE(info.HeaderCorrupt);
    EXPECT_EQ(info.Channel[0].SensorCode, 7);
    EXPECT_EQ(info.Channel[0].TermCount, 5);
    EXPECT_EQ(info.Channel[1].SensorCode, 9);
    EXPECT_EQ(info.Channel[1].TermCount, 3);
    for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(info.Channel[0].Coefficients[k], 1.5f * static_cast<float>(k));
        EXPECT_EQ(info.Channel[1].Coefficients[k], -2.0f * static_cast<float>(k));
    }
    EXPECT_EQ(info.Channel[0].CalOffset, 0.25f);
    EXPECT_EQ(info.Channel[0].CalGain, 1.125f);
    EXPECT_EQ(info.Channel[1].CalOffset, -50000.0f);  // erased
    EXPECT_EQ(info.Channel[1].CalGain, 3.0f);
    EXPECT_EQ(s.station.header.TracerVariant, 1);
    EXPECT_FALSE(s.folder.exists("ErrLog.txt"));
}

TEST(HeaderDecode, ReadingCountPerChannel) {
    struct Case {
        std::uint16_t loggedBytes;
        char channelDigit;
        std::int32_t readings;
        std::int16_t channels;
    };
    const Case cases[] = {
        {20, '1', 10, 1}, {20, '2', 5, 2},
        {20, '0', 10, 0},  // no channel count: taken as one channel
        {22, '2', 5, 2},   // 11 -> 5.5 -> 6, odd total above 3 -> 5
        {18, '2', 3, 2},   // 9 -> 4.5 -> 4, odd -> 3
        {14, '2', 3, 2},   // 7 -> 3.5 -> 4 -> 3
        {6, '2', 2, 2},    // 3 -> 1.5 -> 2, too small to take back
        {10, '2', 2, 2},   // 5 -> 2.5 -> 2
        {24, '2', 6, 2},   // even total: plain half
        {5, '1', 2, 1},    // half a reading: 2.5 -> 2 (halves to even)
        {7, '1', 4, 1},    // 3.5 -> 4
        {0, '2', 0, 2},   {65535, '1', 32768, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.loggedBytes << " bytes, channel digit " << c.channelDigit);
        SimStation s("");
        HeaderBytes h;
        h.number(header_offsets::kLoggedBytes, c.loggedBytes, 2).put(header_offsets::ChannelCount, static_cast<std::uint8_t>(c.channelDigit));
        ASSERT_EQ(Decode(s.station, h.bytes), 0);
        EXPECT_EQ(s.station.header.Info.ReadingCount, c.readings);
        EXPECT_EQ(s.station.header.Info.ChannelCount, c.channels);
    }
}

TEST(HeaderDecode, VariantFromChannelCountAndFirstSensorCode) {
    struct Case {
        std::uint8_t channelByte;
        std::uint8_t sensorCode0;
        std::int16_t channels;
        std::int16_t variant;
        std::int16_t sensorKind;
    };
    const Case cases[] = {
        {'1', 0, 1, 1, 0},    {'2', 0, 2, 4, 8},  // second temperature
        {'2', 3, 2, 2, 0},                        // humidity
        {'2', 4, 2, 3, 0},                        // pressure
        {'2', 6, 2, 5, 0},                        // milliamp / volt input
        {'1', 4, 1, 3, 0},                        // the sensor code decides even on one channel
        {'0', 0, 0, 1, 0},    {'0', 3, 0, 2, 0},
        {0xFF, 0, 207, 1, 0},  // erased: the digit's value is taken as it stands
        {0x00, 0, -48, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel byte " << int{c.channelByte} << ", sensor code "
                                        << int{c.sensorCode0});
        SimStation s("");
        s.station.header.Info.SensorKind = 0;
        HeaderBytes h;
        h.put(header_offsets::ChannelCount, c.channelByte).put(header_offsets::kChannel0, c.sensorCode0);
        ASSERT_EQ(Decode(s.station, h.bytes), 0);
        EXPECT_EQ(s.station.header.Info.ChannelCount, c.channels);
        EXPECT_EQ(s.station.header.TracerVariant, c.variant);
        EXPECT_EQ(s.station.header.Info.SensorKind, c.sensorKind);
    }
}

TEST(HeaderDecode, SanityCheckOfSerialNumberAndStartTime) {
    const double goodStart = OleDate::fromParts({2026, 6, 1, 12, 0, 0});
    struct Case {
        std::vector<std::uint8_t> serial;
        double start;
        bool corrupt;
    };
    const auto bytes = [](const std::string& s) {
        return std::vector<std::uint8_t>(s.begin(), s.end());
    };
    const Case cases[] = {
        {bytes("AB123456"), goodStart, false},
        {bytes("00000000"), goodStart, false},
        {{'A', 'B', 0x7F, '1', '2', '3', '4', '5'}, goodStart, false},  // 127 still passes
        {bytes("AB 23456"), goodStart, true},                           // a blank
        {std::vector<std::uint8_t>(8, 0), goodStart, true},             // erased tracer: NULs
        {bytes("AB/23456"), goodStart, true},                           // just below "0"
        {{'A', 'B', 0xE9, '1', '2', '3', '4', '5'}, goodStart, true},   // a letter above 127
        {{'A', 'B', 0x80, '1', '2', '3', '4', '5'}, goodStart, true},
        {std::vector<std::uint8_t>(8, 0xFF), goodStart, true},
        // A start date that is no date value arrives as the zero date, which is one.
        {bytes("AB123456"), std::numeric_limits<double>::quiet_NaN(), false},
        {bytes("AB123456"), std::numeric_limits<double>::infinity(), false},
        {bytes("AB123456"), 1e7, false},  // beyond the year 9999
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "serial " << std::string(c.serial.begin(), c.serial.end()) << ", start "
                     << c.start);
        SimStation s("");
        HeaderBytes h;
        for (std::size_t i = 0; i < 8; ++i) h.put(header_offsets::SerialNumber + i, c.serial[i]);
        h.date(header_offsets::kStartDate, c.start);
        ASSERT_EQ(Decode(s.station, h.bytes), 0);
        EXPECT_EQ(s.station.header.Info.HeaderCorrupt, c.corrupt);
        if (!OleDate::isValid(c.start)) {
            EXPECT_EQ(s.station.header.Info.StartTime, 0.0);
        }
    }
}

TEST(HeaderDecode, SanityCheckRejectsAStartTimeThatIsNoDate) {
    SimStation s("");
    TracerInfo& info = s.station.header.Info;
    info.SerialNumber = "AB123456";
    for (double start : {std::numeric_limits<double>::quiet_NaN(),
                         -std::numeric_limits<double>::infinity(), 1e7, -1e6}) {
        info.StartTime = start;
        EXPECT_TRUE(CheckHeaderSanity(s.station)) << start;
    }
    info.StartTime = OleDate::fromParts({2026, 6, 1, 12, 0, 0});
    EXPECT_FALSE(CheckHeaderSanity(s.station));
    info.SerialNumber = "";  // nothing to object to
    EXPECT_FALSE(CheckHeaderSanity(s.station));
    info.SerialNumber = "AB12\xC3\xA9";  // UTF-8 of a letter above 127
    EXPECT_TRUE(CheckHeaderSanity(s.station));
}

TEST(HeaderDecode, EachDecodingClearsTheCorruptVerdictFirst) {
    SimStation s("");
    HeaderBytes bad;
    bad.text(header_offsets::SerialNumber, "AB 23456");
    ASSERT_EQ(Decode(s.station, bad.bytes), 0);
    ASSERT_TRUE(s.station.header.Info.HeaderCorrupt);
    ASSERT_EQ(Decode(s.station, HeaderBytes().bytes), 0);
    EXPECT_FALSE(s.station.header.Info.HeaderCorrupt);
}

// A receive buffer shorter than the header: the decoder never reads past its end; the direct
// byte reads that fall outside fail their steps (logged, status 5), their fields keep what they
// held, and the steps after them still run.
TEST(HeaderDecode, ShortReceiveBufferFailsOnlyTheStepsOutsideIt) {
    struct Case {
        std::size_t size;
        std::int16_t status;
    };
    const Case cases[] = {{0, 5}, {11, 5}, {12, 5}, {70, 5}, {95, 5}, {177, 5}, {178, 0}, {258, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "RxBuf of " << c.size << " bytes");
        SimStation s("");
        ChannelRecord& ch1 = s.station.header.Info.Channel[1];
        ch1.SensorCode = 99;
        ch1.TermCount = 98;
        s.station.header.Info.StatusByte = 77;
        HeaderBytes h;
        h.number(header_offsets::kLoggedBytes, 20, 2).put(header_offsets::Status, 0x80).put(header_offsets::ChannelCount, '2').put(header_offsets::kChannel1, 5).put(header_offsets::kChannel1 + header_offsets::TermCount, 6);
        std::vector<std::uint8_t> bytes(h.bytes.begin(),
                                        h.bytes.begin() + static_cast<long>(c.size));

        EXPECT_EQ(Decode(s.station, bytes), c.status);

        const TracerInfo& info = s.station.header.Info;
        EXPECT_EQ(info.StatusByte, c.size > 11 ? 0x80 : 77);
        EXPECT_EQ(ch1.SensorCode, c.size > 176 ? 5 : 99);
        EXPECT_EQ(ch1.TermCount, c.size > 177 ? 6 : 98);
        // The battery estimate, the last step, still ran.
        EXPECT_GE(info.BatteryRemaining, 0);
        EXPECT_EQ(s.station.header.TracerVariant, c.size > 69 ? 4 : 1);
        const std::string log = s.folder.read("ErrLog.txt");
        EXPECT_EQ(log.find("Sub = Format_VT3_HeaderB\tLine = 0") != std::string::npos,
                  c.status == 5)
            << log;
        if (c.status == 5) {
            EXPECT_NE(log.find("Error = Subscript out of range"), std::string::npos);
        }
    }
}

TEST(HeaderRead, HealthyTracerIsReadWithOneFrame) {
    SimStation s("healthy");
    ASSERT_TRUE(s.open());
    s.cradle.clearRecord();

    ASSERT_EQ(ReadTracerHeader(s.station), 0);

    const auto reads = s.cradle.writesWhere(frames::IsHeaderRead);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].bytes, kHeaderReadFrame);
    const auto& memory = s.cradle.tracer().memory();
    const TracerInfo& info = s.station.header.Info;
    EXPECT_EQ(info.SerialNumber, Text(memory, 36, 8));
    EXPECT_EQ(info.FirmwareRevision, std::string(1, s.cradle.tracer().revision()));
    EXPECT_EQ(info.WakeCount, static_cast<std::int32_t>(s.cradle.tracer().wakeCount()));
    EXPECT_FALSE(info.HeaderCorrupt);
    EXPECT_EQ(s.station.buffers.RxLen, 290);
    EXPECT_FALSE(s.station.transactions.CommFailed);
}

TEST(HeaderRead, OneBadAnswerIsRetriedAfterASecond) {
    const char* const faults[] = {"drop", "garble", "truncate"};
    for (const std::string fault : faults) {
        SCOPED_TRACE(fault);
        SimStation s("healthy");
        ASSERT_TRUE(s.open());
        s.cradle.clearRecord();
        if (fault == "drop") s.cradle.dropAnswers(1);
        if (fault == "garble") s.cradle.garbleAnswers(1);
        if (fault == "truncate") s.cradle.truncateAnswers(1);

        EXPECT_EQ(ReadTracerHeader(s.station), 0);

        const auto reads = s.cradle.writesWhere(frames::IsHeaderRead);
        ASSERT_EQ(reads.size(), 2u);
        EXPECT_GE(reads[1].time - reads[0].time, 1.0);
        EXPECT_FALSE(s.station.header.Info.SerialNumber.empty());
    }
}

// Two bad answers: no decoding at all. Only the three fields cleared before the read change.
TEST(HeaderRead, TwoBadAnswersGiveStatus3AndKeepThePreviousHeader) {
    const char* const faults[] = {"drop", "garble", "truncate", "truncate-by-10"};
    for (const std::string fault : faults) {
        SCOPED_TRACE(fault);
        SimStation s("two-channel-temperature");
        ASSERT_TRUE(s.open());
        ASSERT_EQ(ReadTracerHeader(s.station), 0);
        const TracerInfo before = s.station.header.Info;
        const std::int16_t variantBefore = s.station.header.TracerVariant;
        ASSERT_EQ(before.SensorKind, 8);
        s.station.header.Info.TracerLabel = "untouched";

        if (fault == "drop") s.cradle.dropAnswers(2);
        if (fault == "garble") s.cradle.garbleAnswers(2);
        if (fault == "truncate") s.cradle.truncateAnswers(2);
        if (fault == "truncate-by-10") s.cradle.truncateAnswers(2, 10);
        s.cradle.clearRecord();

        EXPECT_EQ(ReadTracerHeader(s.station), 3);

        const auto reads = s.cradle.writesWhere(frames::IsHeaderRead);
        ASSERT_EQ(reads.size(), 2u);
        if (fault == "drop") {
            // The unanswered frame costs its 1 s read time-out (polled in quarter seconds, plus
            // a few hundredths around the write), then comes the 1 s pause.
            const double gap = reads[1].time - reads[0].time;
            EXPECT_GE(gap, 1.0 + 1.0);
            EXPECT_LT(gap, 1.4 + 1.0);
        }
        const TracerInfo& info = s.station.header.Info;
        EXPECT_EQ(info.SensorKind, 0);
        EXPECT_EQ(info.SerialNumber, "");
        EXPECT_EQ(info.ReadingCount, 0);
        EXPECT_EQ(info.TracerLabel, "untouched");
        EXPECT_EQ(info.ChannelCount, before.ChannelCount);
        EXPECT_EQ(info.BatteryDate, before.BatteryDate);
        EXPECT_EQ(info.WakeCount, before.WakeCount);
        EXPECT_EQ(s.station.header.TracerVariant, variantBefore);
        EXPECT_TRUE(s.station.transactions.CommFailed);
    }
}

TEST(HeaderRead, SilentCradleAndSiblingModel) {
    struct Case {
        const char* scenario;
        std::int16_t status;
    };
    for (const Case c : {Case{"empty-cradle", 3}, Case{"sibling-vt4", 42}}) {
        SCOPED_TRACE(c.scenario);
        SimStation s(c.scenario);
        ASSERT_TRUE(s.open());
        s.cradle.clearRecord();
        EXPECT_EQ(ReadTracerHeader(s.station), c.status);
        EXPECT_EQ(s.cradle.writesWhere(frames::IsHeaderRead).size(), 2u);
        EXPECT_FALSE(s.folder.exists("ErrLog.txt"));
    }
}

TEST(HeaderRead, ScenariosDecodeToTheirVariants) {
    struct Case {
        const char* scenario;
        std::int16_t channels;
        std::int16_t variant;
        std::int16_t sensorKind;
        bool corrupt;
    };
    const Case cases[] = {
        {"healthy", 1, 1, 0, false},    {"two-channel-temperature", 2, 4, 8, false},
        {"humidity", 2, 2, 0, false},   {"pressure", 2, 3, 0, false},
        {"ma-v-input", 2, 5, 0, false}, {"corrupt-header-backup", 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        SimStation s(c.scenario);
        ASSERT_TRUE(s.open());
        ASSERT_EQ(ReadTracerHeader(s.station), 0);
        const TracerInfo& info = s.station.header.Info;
        EXPECT_EQ(info.ChannelCount, c.channels);
        EXPECT_EQ(s.station.header.TracerVariant, c.variant);
        EXPECT_EQ(info.SensorKind, c.sensorKind);
        EXPECT_EQ(info.HeaderCorrupt, c.corrupt);
    }
}

TEST(HeaderRead, ErasedTracerIsCorrupt) {
    SimStation s("erased");
    ASSERT_TRUE(s.open());
    ASSERT_EQ(ReadTracerHeader(s.station), 0);
    const TracerInfo& info = s.station.header.Info;
    EXPECT_TRUE(info.HeaderCorrupt);
    EXPECT_EQ(info.DrainRate, -50000.0f);
    EXPECT_EQ(info.ChannelCount, 0xFF - 48);
    EXPECT_GE(info.BatteryRemaining, 0);
    EXPECT_LE(info.BatteryRemaining, 100);
}

TEST(HeaderRead, AlternativeLeadAfterTheModeMarker) {
    SimStation s("needs-upgrade");
    ASSERT_TRUE(s.open());
    ASSERT_EQ(ReadTracerHeader(s.station), 0);
    EXPECT_TRUE(s.station.transactions.VT5Mode);
    EXPECT_FALSE(s.station.header.Info.SerialNumber.empty());
}

}  // namespace
