#include "support/SimStation.h"
#include "sim/SimTracer.h"
#include "tracer/BatteryReset.h"
#include "tracer/HeaderRead.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// How long a frame that gets no answer holds the link: at least the 1 s read time-out, at most
// one more quarter-second poll and the pauses around the write.
constexpr double kUnansweredFrameAtLeast = 1.0;
constexpr double kUnansweredFrameAtMost = 1.4;

std::vector<SimCradle::WireWrite> WriteFrames(const SimCradle& cradle) {
    std::vector<SimCradle::WireWrite> frames;
    for (const auto& w : cradle.writes()) {
        if (w.bytes.size() >= 6 && w.bytes[1] == 0x21 && w.bytes[2] == 0x57) frames.push_back(w);
    }
    return frames;
}

std::vector<std::uint8_t> DateBytes(double date) {
    std::uint64_t bits;
    std::memcpy(&bits, &date, sizeof bits);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return bytes;
}

double DateAt(const std::vector<std::uint8_t>& memory, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= std::uint64_t{memory[at + static_cast<std::size_t>(i)]} << (8 * i);
    }
    double date;
    std::memcpy(&date, &bits, sizeof date);
    return date;
}

TEST(BatteryReset, BothFramesAcknowledgedAtOnce) {
    SimStation s("reset");
    ASSERT_TRUE(s.open());
    s.clock.advance(3600.0 * 30);  // the battery has been in use for a while
    ASSERT_EQ(ReadTracerHeader(s.station), 0);
    s.cradle.tracer().memory()[1] = 0x40;  // and the tracer has woken up often
    s.cradle.clearRecord();
    const double now = s.localTime.now();
    const double start = s.clock.now();

    EXPECT_EQ(BatteryVT3Reset(s.station), 0);

    EXPECT_LT(s.clock.now() - start, 1.5);  // no retry wait
    const auto frames = WriteFrames(s.cradle);
    ASSERT_EQ(frames.size(), 2u);
    std::vector<std::uint8_t> dateFrame = {0xFF, 0x21, 0x57, 0x0D, 0x1C, 0x00};
    for (std::uint8_t b : DateBytes(now)) dateFrame.push_back(b);
    EXPECT_EQ(frames[0].bytes, dateFrame);
    EXPECT_EQ(frames[1].bytes,
              (std::vector<std::uint8_t>{0xFF, 0x21, 0x57, 0x08, 0x01, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(DateAt(s.cradle.tracer().memory(), 28), now);

    // The next header read starts the estimate again from a full battery.
    ASSERT_EQ(ReadTracerHeader(s.station), 0);
    EXPECT_EQ(s.station.header.Info.BatteryDate, now);
    EXPECT_EQ(s.station.header.Info.WakeCount, 0);
    EXPECT_EQ(s.station.header.Info.BatteryRemaining, 100);
    EXPECT_FALSE(s.folder.exists("ErrLog.txt"));
}

TEST(BatteryReset, EachFrameIsRetriedOnceAfterOneAndAHalfSeconds) {
    struct Case {
        const char* what;
        std::uint16_t silentAddress;
        int silentTimes;
        std::int16_t status;
        std::vector<std::uint8_t> addresses;  // of the write frames sent, in order
    };
    const Case cases[] = {
        {"date frame unanswered once", 28, 1, 0, {28, 28, 1}},
        {"date frame unanswered twice: the counter is left alone", 28, 2, 1, {28, 28}},
        {"counter frame unanswered once", 1, 1, 0, {28, 1, 1}},
        {"counter frame unanswered twice", 1, 2, 1, {28, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimStation s("healthy");
        ASSERT_TRUE(s.open());
        s.cradle.clearRecord();
        s.cradle.silenceWritesTo(c.silentAddress, c.silentTimes);

        EXPECT_EQ(BatteryVT3Reset(s.station), c.status);

        const auto frames = WriteFrames(s.cradle);
        ASSERT_EQ(frames.size(), c.addresses.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].bytes[4], c.addresses[i]) << "frame " << i;
            if (i > 0 && c.addresses[i] == c.addresses[i - 1]) {
                // The unanswered frame costs its 1 s read time-out (polled in quarter seconds,
                // plus a few hundredths around the write), then comes the 1.5 s pause.
                const double gap = frames[i].time - frames[i - 1].time;
                EXPECT_GE(gap, kUnansweredFrameAtLeast + 1.5) << "frame " << i;
                EXPECT_LT(gap, kUnansweredFrameAtMost + 1.5) << "frame " << i;
            }
        }
        EXPECT_FALSE(s.folder.exists("ErrLog.txt"));
    }
}

TEST(BatteryReset, FramesKeepTheAlternativeLead) {
    SimStation s("needs-upgrade");
    ASSERT_TRUE(s.open());
    ASSERT_EQ(ReadTracerHeader(s.station), 0);
    ASSERT_TRUE(s.station.transactions.VT5Mode);
    s.cradle.clearRecord();

    EXPECT_EQ(BatteryVT3Reset(s.station), 0);

    const auto frames = WriteFrames(s.cradle);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes[0], 0x55);
    EXPECT_EQ(frames[1].bytes[0], 0x55);
    EXPECT_EQ(s.cradle.tracer().wakeCount(), 0u);
}

TEST(BatteryReset, BatteryQuestionText) {
    SimStation s("healthy");
    s.panel.answers = {MsgAnswer::Yes, MsgAnswer::No};
    EXPECT_TRUE(AskNewBattery(s.panel, "AB123456"));
    EXPECT_FALSE(AskNewBattery(s.panel, "AB123456"));
    ASSERT_EQ(s.panel.messages.size(), 2u);
    const FakePanel::Message& m = s.panel.messages[0];
    EXPECT_EQ(m.text, "Tracer AB123456 has Reset!  Was a new battery just installed?");
    EXPECT_EQ(m.title, "Battery Change Inquiry");
    EXPECT_EQ(m.icon, MsgIcon::None);
    EXPECT_EQ(m.buttons, MsgButtons::YesNo);
}

}  // namespace
