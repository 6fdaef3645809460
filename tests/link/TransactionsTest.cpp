#include "LinkFixture.h"

#include <optional>

namespace {

using ByteVec = std::vector<std::uint8_t>;

const ByteVec kReadFour = {0xFF, 0x21, 0x52, 0x07, 0x00, 0x00, 0x04, 0x00};

// A write frame whose payload (from offset 6) sums to 0x1234: eighteen 0xFF and 0x46.
ByteVec WriteSumming1234() {
    ByteVec frame = {0xFF, 0x21, 0x57, 0x00, 0x00, 0x03};
    frame.insert(frame.end(), 18, 0xFF);
    frame.push_back(0x46);
    frame[3] = static_cast<std::uint8_t>(frame.size() - 1);
    return frame;
}

TEST(Checksum, SumsModulo65536OverTheGivenRange) {
    struct Case {
        const char* name;
        ByteVec bytes;
        std::int64_t begin, end;
        std::uint16_t sum;
    };
    const std::vector<Case> cases = {
        {"empty range", {1, 2, 3}, 1, 1, 0},
        {"reversed range", {1, 2, 3}, 2, 1, 0},
        {"three bytes", {1, 2, 3}, 0, 3, 6},
        {"from offset 6", WriteSumming1234(), 6, 25, 0x1234},
        {"wraps past 65535", ByteVec(300, 0xFF), 0, 300, 0x2AD4},
        {"range past the end counts what is there", {1, 2, 3}, -4, 10, 6},
        {"empty buffer", {}, 0, 5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Checksum(c.bytes, c.begin, c.end), c.sum) << c.name;
    }
}

struct StatusCase {
    const char* name;
    ByteVec frame;
    bool dataAnswer;
    std::int32_t expected;           // RxLen before the call
    std::optional<ByteVec> answer;   // nothing: silence
    std::int16_t status;
    std::int32_t rxLen;              // after the call
};

std::vector<StatusCase> StatusCases() {
    const ByteVec good = WithChecksum({0x10, 0x20, 0x30, 0x40});
    ByteVec swapped = good;
    std::swap(swapped[4], swapped[5]);
    ByteVec shortOne(good.begin(), good.end() - 1);
    ByteVec longOne = good;
    longOne.push_back(0);
    return {
        {"data answer", kReadFour, true, 4, good, 0, 4},
        {"swapped checksum bytes", kReadFour, true, 4, swapped, 3, 4},
        {"one byte short", kReadFour, true, 4, shortOne, 3, 5},
        {"one byte long", kReadFour, true, 4, longOne, 3, 7},
        {"silence", kReadFour, true, 4, std::nullopt, 1, 0},
        {"no data expected: 0x00 0x00", kReadFour, true, 0, ByteVec{0, 0}, 0, 0},
        {"no data expected, wrong sum", kReadFour, true, 0, ByteVec{1, 0}, 3, 0},
        {"acknowledged write", WriteSumming1234(), false, 0, ByteVec{0x34, 0x12}, 0, 0},
        {"acknowledgement swapped", WriteSumming1234(), false, 0, ByteVec{0x12, 0x34}, 3, 0},
        {"six-byte frame acknowledged by zeros", {0xFF, 0x21, 0x62, 0x05, 0x62, 0x62}, false, 0,
         ByteVec{0, 0}, 0, 0},
        {"five-byte frame acknowledged by zeros", {0xFF, 0x21, 0x5A, 0x04, 0x00}, false, 2,
         ByteVec{0, 0}, 0, 0},
        {"acknowledgement of three bytes", {0xFF, 0x21, 0x5A, 0x04, 0x00}, false, 2,
         ByteVec{0, 0, 0}, 3, 3},
        // A negative expectation cannot hold a checksum: an internal error, not a read
        // before the buffer.
        {"expected length below zero", kReadFour, true, -1, ByteVec{7}, 2, 1},
    };
}

ExpectedAnswer AnswerOf(const StatusCase& c) {
    return c.dataAnswer ? ExpectedAnswer::Data(c.expected) : ExpectedAnswer::Acknowledgement();
}

TEST(SendCommandStatus, FollowsTheStatusTable) {
    for (const auto& c : StatusCases()) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        ASSERT_TRUE(rig.openPort());
        rig.setFrame(c.frame);
        rig.driver.answers.push_back(c.answer);

        EXPECT_EQ(rig.transactions.SendCommand(AnswerOf(c)), c.status);

        EXPECT_EQ(rig.buffers.RxLen, c.rxLen);
        EXPECT_EQ(rig.transactions.CommFailed, c.status != 0);
        if (c.status == 0 && c.dataAnswer) {
            EXPECT_EQ(rig.received(), ByteVec(c.answer->begin(), c.answer->end() - 2));
        }
        // Normal lead: one write, the frame itself, no lone 0xFF.
        ASSERT_EQ(rig.driver.writes.size(), 1u);
        EXPECT_EQ(rig.driver.writes[0].bytes, c.frame);
    }
}

TEST(SendCommandLineStatus, FollowsTheStatusTable) {
    for (auto c : StatusCases()) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        ASSERT_TRUE(rig.openPort());
        c.frame[0] = 0x55;
        rig.setFrame(c.frame);
        rig.driver.answers.push_back(c.answer);

        // The echo stays in the queue, so a silent tracer still leaves bytes to read: the
        // answer after the echo is empty, a wrong length.
        const std::int16_t status = c.answer ? c.status : 3;

        EXPECT_EQ(rig.transactions.SendCommandLine(AnswerOf(c), true), status);

        // An internal error of the line transaction leaves nothing behind.
        EXPECT_EQ(rig.buffers.RxLen, status == 2 ? 0 : c.rxLen);
        EXPECT_EQ(rig.transactions.CommFailed, status != 0);
        // The lone 0xFF, then the frame; the echo of both is skipped while reading.
        ASSERT_EQ(rig.driver.writes.size(), 2u);
        EXPECT_EQ(rig.driver.writes[0].bytes, ByteVec{0xFF});
        EXPECT_EQ(rig.driver.writes[1].bytes, c.frame);
    }
}

TEST_F(LinkFixture, FailingReadGivesStatusTwoAndNoLength) {
    ASSERT_TRUE(openPort());
    setFrame(kReadFour);
    driver.answers.push_back(WithChecksum({1, 2, 3, 4}));
    driver.failCall(DriverCall::Read, 1);

    EXPECT_EQ(transactions.SendCommand(ExpectedAnswer::Data(4)), 2);
    EXPECT_EQ(buffers.RxLen, 0);
    EXPECT_TRUE(transactions.CommFailed);
}

TEST_F(LinkFixture, SendCommandRaisesLowLinesFirstAndStopsWhenThatFails) {
    ASSERT_TRUE(openPort());
    setFrame(kReadFour);
    link.PortLines[0].RTS = false;
    driver.failCall(DriverCall::SetDtr, 1);

    EXPECT_EQ(transactions.SendCommand(ExpectedAnswer::Data(4)), 1);
    EXPECT_EQ(buffers.RxLen, 4);
    EXPECT_TRUE(transactions.CommFailed);
    EXPECT_TRUE(driver.writes.empty());

    driver.answers.push_back(WithChecksum({1, 2, 3, 4}));
    EXPECT_EQ(transactions.SendCommand(ExpectedAnswer::Data(4)), 0);
    EXPECT_TRUE(driver.lines["DTR"]);
    EXPECT_TRUE(driver.lines["RTS"]);
}

TEST_F(LinkFixture, SendCommandLineDrivesOnlyDtr) {
    ASSERT_TRUE(openPort());
    setFrame({0x55, 0x21, 0x52, 0x07, 0x00, 0x00, 0x00, 0x00});
    driver.answers.push_back(ByteVec{0, 0});

    EXPECT_EQ(transactions.SendCommandLine(ExpectedAnswer::Data(0), false), 0);

    EXPECT_FALSE(link.PortLines[0].DTR);
    EXPECT_TRUE(link.PortLines[0].RTS);
    EXPECT_EQ(driver.count(DriverCall::ClrDtr), 1);
    EXPECT_TRUE(driver.lines["RTS"]);
    EXPECT_EQ(driver.count(DriverCall::ClrRts), 0);

    // Setting the line fails: nothing is sent.
    driver.failCall(DriverCall::SetDtr, 1);
    driver.writes.clear();
    EXPECT_EQ(transactions.SendCommandLine(ExpectedAnswer::Data(2), true), 1);
    EXPECT_EQ(buffers.RxLen, 2);
    EXPECT_TRUE(driver.writes.empty());
}

TEST_F(LinkFixture, ModeMarkerSwitchesToTheAlternativeLeadAndRepeatsTheFrame) {
    ASSERT_TRUE(openPort());
    setFrame(kReadFour);
    driver.answers.push_back(Bytes("VT5"));
    driver.answers.push_back(WithChecksum({1, 2, 3, 4}));

    EXPECT_EQ(transactions.SendCommand(ExpectedAnswer::Data(4)), 0);

    EXPECT_TRUE(transactions.VT5Mode);
    EXPECT_EQ(buffers.RxLen, 4);
    ByteVec alternative = kReadFour;
    alternative[0] = 0x55;
    ASSERT_EQ(driver.writes.size(), 3u);
    EXPECT_EQ(driver.writes[0].bytes, kReadFour);
    EXPECT_EQ(driver.writes[1].bytes, ByteVec{0xFF});
    EXPECT_EQ(driver.writes[2].bytes, alternative);
    EXPECT_GE(driver.writes[2].time - driver.writes[1].time, 0.02 - 1e-9);
    EXPECT_EQ(buffers.TxBuf[0], 0x55);

    // Later calls keep the lead; a second marker is just a wrong answer.
    driver.writes.clear();
    setFrame(kReadFour);
    driver.answers.push_back(Bytes("VT5"));
    EXPECT_EQ(transactions.SendCommand(ExpectedAnswer::Data(4)), 3);
    EXPECT_EQ(buffers.RxLen, 3);
    ASSERT_EQ(driver.writes.size(), 2u);
    EXPECT_EQ(driver.writes[0].bytes, ByteVec{0xFF});
    EXPECT_EQ(driver.writes[1].bytes, alternative);
}

TEST_F(LinkFixture, MarkerFollowedBySilenceKeepsTheNewLead) {
    ASSERT_TRUE(openPort());
    setFrame(kReadFour);
    driver.answers.push_back(Bytes("VT5"));

    EXPECT_EQ(transactions.SendCommand(ExpectedAnswer::Data(4)), 1);
    EXPECT_TRUE(transactions.VT5Mode);
    EXPECT_EQ(buffers.RxLen, 0);
    EXPECT_EQ(driver.writes.size(), 3u);
}

TEST_F(LinkFixture, SendCommandLineTakesNoModeMarker) {
    ASSERT_TRUE(openPort());
    setFrame({0x55, 0x21, 0x52, 0x07, 0x00, 0x00, 0x01, 0x00});
    driver.answers.push_back(Bytes("VT5"));

    EXPECT_EQ(transactions.SendCommandLine(ExpectedAnswer::Data(1), true), 3);
    EXPECT_FALSE(transactions.VT5Mode);
    EXPECT_EQ(driver.writes.size(), 2u);
}

TEST_F(LinkFixture, InAlternativeModeAnEmptyFrameBufferIsAnInternalError) {
    ASSERT_TRUE(openPort());
    transactions.VT5Mode = true;
    buffers.TxBuf.clear();
    buffers.TxLen = 0;

    EXPECT_EQ(transactions.SendCommand(ExpectedAnswer::Acknowledgement()), 2);
    EXPECT_TRUE(transactions.CommFailed);
    EXPECT_TRUE(driver.writes.empty());
}

}  // namespace
