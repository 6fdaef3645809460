#include "LinkFixture.h"

#include "base/ErrorLog.h"
#include "base/LocalTime.h"
#include "tracer/BackupCommand.h"
#include "support/Occurrences.h"
#include "support/TempFolder.h"

#include <functional>
#include <optional>
#include <utility>

namespace {

using ByteVec = std::vector<std::uint8_t>;

const ByteVec kReadFour = {0xFF, 0x21, 0x52, 0x07, 0x00, 0x00, 0x04, 0x00};
// A write frame whose payload (from offset 6) sums to 0x1234, acknowledged by 0x34 0x12.
const ByteVec kWriteFrame1234 = [] {
    ByteVec frame = {0xFF, 0x21, 0x57, 0x00, 0x00, 0x03};
    frame.insert(frame.end(), 18, 0xFF);
    frame.push_back(0x46);
    frame[3] = static_cast<std::uint8_t>(frame.size() - 1);
    return frame;
}();
const ByteVec kAck1234 = {0x34, 0x12};

// SendCommand reads from 0.08 s after the write (the echo is purged after 0.03 s, then 0.05 s).
constexpr double kReadStart = 0.03 + 0.05;
// In standard pacing an answer arriving 0.1 s after the write is seen at the 0.25 s poll, and
// the read ends once the line has been quiet for 0.03 s and 0.25 s more.
constexpr double kStandardAckEnd = kReadStart + 0.25 + 0.03 + 0.25;

// The link on a scripted driver with its control lines already up, and transactions in fast
// pacing that log into a folder of their own.
struct FastRig : LinkRig {
    FastRig() {
        EXPECT_TRUE(openPort());
        link.PortLines[0].DTR = true;
        link.PortLines[0].RTS = true;
        paced.setPacing(Pacing::Fast);
    }

    // Entries the fallback wrote into the error log.
    int fallbackEntries() const { return Occurrences(folder.read("ErrLog.txt"), "Fast pacing"); }

    // Sends the acknowledged write frame, answered `answerDelay` after the write; the seconds
    // from the call until it returned.
    double acknowledgedExchange() {
        setFrame(kWriteFrame1234);
        driver.answers.push_back(kAck1234);
        const double start = clock.now();
        EXPECT_EQ(paced.SendCommand(ExpectedAnswer::Acknowledgement()), 0);
        return clock.now() - start;
    }

    TempFolder folder;
    ClockLocalTime localTime{clock, 46188.0};
    ErrorLog log{folder.path(), localTime};
    Transactions paced{link, clock, buffers, &log};
};

struct Arrival {
    double after;  // seconds after the first byte was written
    ByteVec bytes;
};

struct ReadCase {
    const char* name;
    bool line;        // SendCommandLine (echo skipped while reading) instead of SendCommand
    ByteVec frame;
    bool dataAnswer;
    std::int32_t expected;
    std::vector<Arrival> arrivals;
    std::vector<std::optional<ByteVec>> laterAnswers;  // to the frames after the first
    std::int16_t status;
    std::int32_t rxLen;
    std::optional<double> endsAfter;  // seconds after the first write
};

std::vector<ReadCase> ReadCases() {
    const ByteVec four = WithChecksum({0x10, 0x20, 0x30, 0x40});
    const ByteVec firstPart(four.begin(), four.begin() + 3);
    const ByteVec secondPart(four.begin() + 3, four.end());
    ByteVec oneTooMany = four;
    oneTooMany.push_back(0x00);
    ByteVec lineFrame = kWriteFrame1234;
    lineFrame[0] = 0x55;
    return {
        {"acknowledgement", false, kWriteFrame1234, false, 2, {{0.10, kAck1234}}, {}, 0, 0, 0.10},
        {"data answer split across chunks", false, kReadFour, true, 4,
         {{0.10, firstPart}, {0.20, secondPart}}, {}, 0, 4, 0.20},
        {"late answer", false, kWriteFrame1234, false, 2, {{0.70, kAck1234}}, {}, 0, 0, 0.70},
        {"answer after the time-out", false, kWriteFrame1234, false, 2, {{1.30, kAck1234}}, {}, 1, 0,
         kReadStart + 1.0},
        // An answer never complete ends as in standard pacing: 0.03 s and 0.25 s of quiet.
        {"answer one byte too long", false, kReadFour, true, 4, {{0.10, oneTooMany}}, {}, 3, 7,
         0.10 + 0.28},
        {"answer one byte short", false, kReadFour, true, 4, {{0.10, firstPart}}, {}, 3, 3,
         0.10 + 0.28},
        // "VT" could be an acknowledgement, but the marker may still be coming.
        {"marker split after two bytes", false, kWriteFrame1234, false, 2,
         {{0.10, Bytes("VT")}, {0.15, Bytes("5")}}, {kAck1234}, 0, 0, std::nullopt},
        {"acknowledgement after the cradle's echo", true, lineFrame, false, 2, {{0.15, kAck1234}},
         {}, 0, 0, 0.15},
    };
}

TEST(FastPacing, ReadEndsAsSoonAsTheExpectedAnswerIsComplete) {
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        FastRig rig;
        rig.setFrame(c.frame);
        rig.driver.answers.push_back(std::nullopt);  // the first frame's answer is scripted here
        for (const auto& answer : c.laterAnswers) rig.driver.answers.push_back(answer);
        const double t0 = rig.clock.now();
        for (const Arrival& a : c.arrivals) rig.driver.arriveAt(t0 + a.after, a.bytes);

        const ExpectedAnswer answer =
            c.dataAnswer ? ExpectedAnswer::Data(c.expected) : ExpectedAnswer::Acknowledgement();
        const std::int16_t status =
            c.line ? rig.paced.SendCommandLine(answer, true) : rig.paced.SendCommand(answer);

        EXPECT_EQ(status, c.status);
        EXPECT_EQ(rig.buffers.RxLen, c.rxLen);
        if (c.endsAfter) {
            EXPECT_NEAR(rig.clock.now() - t0, *c.endsAfter, 0.005);
        }
        // Only a failed exchange leaves fast pacing.
        EXPECT_EQ(rig.paced.fastNow(), c.status == 0);
    }
}

TEST(FastPacing, MarkerSwitchesTheLeadWithoutFallingBack) {
    FastRig rig;
    rig.setFrame(kWriteFrame1234);
    rig.driver.answers = {Bytes("VT5"), kAck1234};

    EXPECT_EQ(rig.paced.SendCommand(ExpectedAnswer::Acknowledgement()), 0);

    EXPECT_TRUE(rig.paced.VT5Mode);
    ASSERT_EQ(rig.driver.writes.size(), 3u);  // the frame, then the lone 0xFF and the frame again
    EXPECT_EQ(rig.driver.writes[1].bytes, ByteVec{0xFF});
    EXPECT_EQ(rig.driver.writes[2].bytes[0], 0x55);
    EXPECT_TRUE(rig.paced.fastNow());
}

TEST(FastPacing, TrailingBytesAreEmptiedBeforeTheNextFrame) {
    FastRig rig;
    rig.setFrame(kReadFour);
    const ByteVec four = WithChecksum({1, 2, 3, 4});
    rig.driver.answers = {std::nullopt};
    const double t0 = rig.clock.now();
    rig.driver.arriveAt(t0 + 0.10, four);
    rig.driver.arriveAt(t0 + 0.11, {0xEE, 0xEE});
    ASSERT_EQ(rig.paced.SendCommand(ExpectedAnswer::Data(4)), 0);
    rig.clock.advance(0.05);
    ASSERT_EQ(rig.driver.queued(), 2u);

    // The next exchange sees only its own answer; emptying the queue first costs one 0.02 s poll.
    EXPECT_NEAR(rig.acknowledgedExchange(), 0.02 + 0.10, 0.005);
    EXPECT_EQ(rig.buffers.RxLen, 0);
    EXPECT_TRUE(rig.paced.fastNow());
}

struct FallbackCase {
    const char* name;
    std::function<void(FastRig&)> failingExchange;
    const char* procedure;
    const char* status;
};

TEST(FastPacing, FirstFailureFallsBackToStandardForTheRestOfTheOperation) {
    const FallbackCase cases[] = {
        {"garbled acknowledgement",
         [](FastRig& rig) {
             rig.setFrame(kWriteFrame1234);
             rig.driver.answers.push_back(ByteVec{0x35, 0x12});
             EXPECT_EQ(rig.paced.SendCommand(ExpectedAnswer::Acknowledgement()), 3);
         },
         "SendCommand", "status 3"},
        {"block without an answer",
         [](FastRig& rig) {
             ByteVec frame = kWriteFrame1234;
             frame[0] = 0x55;
             rig.setFrame(frame);
             rig.driver.answers.push_back(std::nullopt);
             // Only the echo comes back: no byte after it.
             EXPECT_EQ(rig.paced.SendCommandLine(ExpectedAnswer::Acknowledgement(), true), 3);
         },
         "SendCommandLine", "status 3"},
        {"backup command without an answer",
         [](FastRig& rig) {
             rig.driver.answers.push_back(std::nullopt);
             EXPECT_FALSE(SendBackupCommand(rig.paced, "P", BackupRequest::Make()));
         },
         "SendBackupCommand", "status 1"},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        FastRig rig;
        EXPECT_LT(rig.acknowledgedExchange(), 0.11);  // the answer comes 0.1 s after the write

        c.failingExchange(rig);
        EXPECT_FALSE(rig.paced.fastNow());
        EXPECT_EQ(rig.paced.pacing(), Pacing::Fast);
        EXPECT_EQ(rig.fallbackEntries(), 1);
        const std::string log = rig.folder.read("ErrLog.txt");
        EXPECT_NE(log.find(std::string("Sub = ") + c.procedure), std::string::npos) << log;
        EXPECT_NE(log.find(c.status), std::string::npos) << log;

        // Standard pacing: the answer is seen at the 0.25 s poll and the line must fall quiet.
        EXPECT_NEAR(rig.acknowledgedExchange(), kStandardAckEnd, 0.005);
        // A second failure in the same operation writes no second entry.
        c.failingExchange(rig);
        EXPECT_EQ(rig.fallbackEntries(), 1);

        // The next operation starts fast again.
        rig.paced.BeginOperation();
        EXPECT_TRUE(rig.paced.fastNow());
        EXPECT_LT(rig.acknowledgedExchange(), 0.11);
    }
}

TEST(FastPacing, StandardPacingNeverFallsBackOrLogs) {
    FastRig rig;
    rig.paced.setPacing(Pacing::Standard);
    rig.setFrame(kWriteFrame1234);
    rig.driver.answers.push_back(std::nullopt);
    EXPECT_EQ(rig.paced.SendCommand(ExpectedAnswer::Acknowledgement()), 1);
    EXPECT_FALSE(rig.folder.exists("ErrLog.txt"));
    EXPECT_NEAR(rig.acknowledgedExchange(), kStandardAckEnd, 0.005);
}

}  // namespace
