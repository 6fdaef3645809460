#include "CycleRig.h"
#include "testcycle/Download.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A tracer whose log holds the words 1000, 1001, ... and a header record that reports
// `readings` per channel on `channels` channels, both channels giving their raw counts.
struct DownloadRig : CycleRig {
    DownloadRig(std::int32_t readings, std::int16_t channels) {
        auto& memory = tracer().memory();
        for (std::size_t k = 0; k < 2 * 400; ++k) {
            const std::uint16_t word = static_cast<std::uint16_t>(1000 + k);
            memory[SimTracer::kLogAddress + 2 * k] = static_cast<std::uint8_t>(word & 0xFF);
            memory[SimTracer::kLogAddress + 2 * k + 1] = static_cast<std::uint8_t>(word >> 8);
        }
        info().ReadingCount = readings;
        info().ChannelCount = channels;
        info().Channel[0] = ChannelRecord{};
        info().Channel[0].SensorCode = 5;
        info().Channel[1] = info().Channel[0];
        cradle.clearRecord();
    }

    std::vector<SimCradle::WireWrite> logReads() const { return frames(frames::IsLogRead); }
};

std::vector<float> Words(std::initializer_list<int> values) {
    std::vector<float> v;
    for (int x : values) v.push_back(static_cast<float>(x));
    return v;
}

TEST(Download, FrameAndUnpacking) {
    struct Case {
        const char* name;
        std::int32_t readings;
        std::int16_t channels;
        Bytes frame;
        std::vector<float> raw0;
        std::vector<float> raw1;
    };
    const Case cases[] = {
        {"one channel", 4, 1, {0xFF, 0x21, 0x52, 0x07, 0x00, 0x03, 0x08, 0x00},
         Words({1000, 1001, 1002, 1003, 0, 0}), Words({0, 0})},
        {"two channels interleaved", 3, 2, {0xFF, 0x21, 0x52, 0x07, 0x00, 0x03, 0x0C, 0x00},
         Words({1000, 1002, 1004, 0, 0}), Words({1001, 1003, 1005, 0, 0})},
        {"no channel count reads one", 2, 0, {0xFF, 0x21, 0x52, 0x07, 0x00, 0x03, 0x04, 0x00},
         Words({1000, 1001, 0, 0}), Words({0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRig rig(c.readings, c.channels);
        // Values of an earlier download are cleared by the sizing.
        rig.station.header.RawReadings1.assign(9, 5.0f);
        const double start = rig.clock.now();

        EXPECT_EQ(ReadTracerData(rig.station), 0);

        ASSERT_EQ(rig.logReads().size(), 1u);
        EXPECT_GE(rig.logReads()[0].time - start, 1.0) << "a second's pause before the request";
        EXPECT_EQ(rig.logReads()[0].bytes, c.frame);
        const TracerHeader& h = rig.station.header;
        EXPECT_EQ(h.RawReadings0, c.raw0);
        EXPECT_EQ(h.Readings0, c.raw0) << "sensor code 5 gives the raw count";
        EXPECT_EQ(h.RawReadings1, c.raw1);
        EXPECT_EQ(rig.info().ChannelCount, c.channels == 0 ? 1 : c.channels);
    }
}

TEST(Download, TwoHundredReadingsAskFor400Bytes) {
    DownloadRig rig(200, 1);
    EXPECT_EQ(ReadVT3Data(rig.station), 0);
    const Bytes frame = rig.logReads().at(0).bytes;
    EXPECT_EQ(frame[6], 0x90);
    EXPECT_EQ(frame[7], 0x01);
    EXPECT_EQ(rig.station.header.RawReadings0[199], 1199.0f);
}

TEST(Download, NoReadingsSendsNothing) {
    DownloadRig rig(0, 1);
    const double start = rig.clock.now();
    EXPECT_EQ(ReadVT3Data(rig.station), 2);
    EXPECT_TRUE(rig.cradle.writes().empty());
    EXPECT_EQ(rig.clock.now(), start);
}

TEST(Download, OtherTracerTypesReadNothing) {
    DownloadRig rig(4, 1);
    rig.station.header.TracerType = 0;
    EXPECT_EQ(ReadTracerData(rig.station), 0);
    EXPECT_TRUE(rig.cradle.writes().empty());
}

// Faults on the answers: one repetition, then the bytes of the last answer decide.
TEST(Download, FaultyAnswers) {
    struct Case {
        const char* name;
        std::function<void(SimCradle&)> arm;
        int requests;
        std::int16_t status;
    };
    const Case cases[] = {
        {"first short, second complete", [](SimCradle& c) { c.truncateAnswers(1, 4); }, 2, 0},
        {"first garbled, second sound", [](SimCradle& c) { c.garbleAnswers(1); }, 2, 0},
        {"first silent, second sound", [](SimCradle& c) { c.dropAnswers(1); }, 2, 0},
        {"short twice: a reading missing", [](SimCradle& c) { c.truncateAnswers(2, 4); }, 2, 2},
        {"short by the checksum only: all readings there",
         [](SimCradle& c) { c.truncateAnswers(2, 1); }, 2, 1},
        {"garbled twice", [](SimCradle& c) { c.garbleAnswers(2); }, 2, 1},
        {"silent twice", [](SimCradle& c) { c.dropAnswers(2); }, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRig rig(4, 2);
        c.arm(rig.cradle);
        EXPECT_EQ(ReadVT3Data(rig.station), c.status);
        const auto reads = rig.logReads();
        ASSERT_EQ(static_cast<int>(reads.size()), c.requests);
        EXPECT_GE(reads[1].time - reads[0].time, 0.25);
        if (c.status == 0) {
            EXPECT_EQ(rig.station.header.RawReadings1, Words({1001, 1003, 1005, 1007, 0, 0}));
        }
    }
}

TEST(Download, WordsBeyondTheArraysAreDropped) {
    // The tracer answers every log read with 10 words where 2 were asked for.
    DownloadRig rig(2, 1);
    rig.tracer().overrideCommand('R', [](const Bytes&, double) {
        Bytes data;
        for (int k = 0; k < 20; ++k) data.push_back(static_cast<std::uint8_t>(k));
        std::uint16_t sum = 0;
        for (auto b : data) sum = static_cast<std::uint16_t>(sum + b);
        data.push_back(static_cast<std::uint8_t>(sum & 0xFF));
        data.push_back(static_cast<std::uint8_t>(sum >> 8));
        return std::optional<SimAnswer>(SimAnswer{data, SimTracer::ProcessingDelay, false});
    });
    EXPECT_EQ(ReadVT3Data(rig.station), 1) << "wrong length: the answer failed its check";
    EXPECT_EQ(rig.station.header.RawReadings0, Words({256, 770, 1284, 1798}));
}

TEST(Download, DecoderFailureIsAFailedDownload) {
    DownloadRig rig(3, 1);
    rig.info().Channel[0].SensorCode = 1;
    rig.info().Channel[0].TermCount = 16;
    EXPECT_EQ(ReadVT3Data(rig.station), 1);
    EXPECT_EQ(rig.station.header.Readings0, Words({0, 0, 0, 0, 0}));
}

}  // namespace

namespace {

// An error that is no standard exception, from the driver in the middle of a request.
struct UnexpectedFault {};

// A request that breaks off on an unexpected error is skipped like a failed one: the download
// goes on and never reports readings it did not get.
TEST(Download, ARequestThatBreaksOffCountsAsFailed) {
    const struct {
        const char* name;
        int brokenRequests;
        std::int16_t status;
    } cases[] = {
        {"first request broken, second sound", 1, 0},
        {"both requests broken", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRig rig(4, 1);
        rig.cradle.beforeWrite = [left = c.brokenRequests](const Bytes& bytes) mutable {
            if (left > 0 && frames::IsLogRead(bytes)) {
                --left;
                throw UnexpectedFault{};
            }
        };
        std::int16_t status = -1;
        EXPECT_NO_THROW(status = ReadVT3Data(rig.station));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(rig.logReads().size(), 2u - static_cast<std::size_t>(c.brokenRequests));
        if (c.status == 0) {
            EXPECT_EQ(rig.station.header.RawReadings0, Words({1000, 1001, 1002, 1003, 0, 0}));
        }
    }
}

}  // namespace
