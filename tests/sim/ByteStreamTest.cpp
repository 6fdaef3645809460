// The byte-stream face used by a pseudo-terminal rig: bytes in with their write time, bytes out
// with their due times.
#include "SimRig.h"

#include "sim/SimByteStream.h"

using namespace frames;

namespace {

TEST(ByteStream, YieldsEchoMarkAndAnswerWithDueTimes) {
    SimByteStream stream;
    const Bytes frame = {0xFF, 0x21, 'Z', 0x04, 0x00};
    const double t0 = 100.0;  // any clock, e.g. a steady clock's seconds
    stream.write(t0, frame.data(), frame.size());
    EXPECT_NEAR(stream.nextDueTime(), t0 + SimByteStream::kByteSeconds, 1e-12);

    const auto due = stream.takeDue(t0 + 1.0);
    ASSERT_EQ(due.size(), 5u + 2u + 2u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(due[i].byte, frame[i]);
        EXPECT_NEAR(due[i].due, t0 + (i + 1) * SimByteStream::kByteSeconds, 1e-9);
    }
    EXPECT_EQ(due[5].byte, 'H');
    EXPECT_EQ(due[6].byte, 'V');
    const double frameEnd = t0 + 5 * SimByteStream::kByteSeconds;
    EXPECT_NEAR(due[7].due, frameEnd + 0.040 + SimByteStream::kByteSeconds, 1e-9);
    EXPECT_EQ(due[7].byte, 0x00);
    EXPECT_EQ(due[8].byte, 0x00);
    // Times never run backwards, and nothing further is on the way.
    for (std::size_t i = 1; i < due.size(); ++i) EXPECT_GE(due[i].due, due[i - 1].due);
    EXPECT_EQ(stream.nextDueTime(), std::numeric_limits<double>::infinity());
}

TEST(ByteStream, TakesOnlyWhatIsDueAndPollingFollowsNextDueTime) {
    SimByteStream stream;
    const Bytes frame = Read(0, 290);
    stream.write(0.0, frame.data(), frame.size());
    std::size_t total = 0;
    double now = 0.0;
    int polls = 0;
    // A rig that sleeps until the next due time and forwards what is due.
    while (stream.nextDueTime() < 10.0 && polls < 10000) {
        now = stream.nextDueTime();
        for (const auto& b : stream.takeDue(now)) {
            EXPECT_LE(b.due, now);
            ++total;
        }
        ++polls;
    }
    EXPECT_EQ(total, 8u + 2u + 292u);
}

TEST(ByteStream, LaterWriteQueuesBehindBytesStillGoingOut) {
    SimByteStream stream;
    const Bytes first(10, 0x00);  // no frame, just bytes
    const Bytes second(10, 0x01);
    stream.write(0.0, first.data(), first.size());
    stream.write(0.0, second.data(), second.size());
    const auto due = stream.takeDue(15 * SimByteStream::kByteSeconds + 1e-6);
    ASSERT_EQ(due.size(), 15u);
    EXPECT_EQ(due[9].byte, 0x00);
    EXPECT_EQ(due[10].byte, 0x01);
}

TEST(ByteStream, DisconnectLosesWhatIsOnTheWay) {
    SimByteStream stream;
    const Bytes frame = Read(0, 10);
    stream.write(0.0, frame.data(), frame.size());
    stream.disconnect(0.001);
    EXPECT_TRUE(stream.takeDue(5.0).empty());
    stream.write(6.0, frame.data(), frame.size());
    EXPECT_TRUE(stream.takeDue(7.0).empty());
    stream.reconnect();
    stream.write(8.0, frame.data(), frame.size());
    EXPECT_EQ(stream.takeDue(9.0).size(), 8u + 2u + 12u);
}

}  // namespace
