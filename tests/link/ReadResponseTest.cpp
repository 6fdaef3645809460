#include "LinkFixture.h"

#include <numeric>

namespace {

std::vector<std::uint8_t> Sequence(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return v;
}

class ReadResponseTest : public LinkFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(openPort());
        driver.echo = false;
        t0 = clock.now();
    }
    double t0 = 0;
};

TEST_F(ReadResponseTest, SilenceReturnsOneAfterTheTimeOut) {
    buffers.RxBuf.assign(10, 0xAA);
    buffers.RxLen = 10;

    EXPECT_EQ(link.ReadResponse(0, 1.0f, EchoSkip::None), 1);

    EXPECT_EQ(buffers.RxLen, 0);
    EXPECT_EQ(buffers.RxBuf, std::vector<std::uint8_t>(257, 0));
    EXPECT_GE(clock.now() - t0, 1.0);
    EXPECT_LE(clock.now() - t0, 1.3);
}

TEST_F(ReadResponseTest, ZeroTimeOutWithNothingWaitingReturnsAtOnce) {
    EXPECT_EQ(link.ReadResponse(0, 0.0f, EchoSkip::None), 1);
    EXPECT_LT(clock.now() - t0, 0.001);
}

TEST_F(ReadResponseTest, FirstByteIsAwaitedInQuarterSecondSteps) {
    driver.arriveAt(t0 + 0.6, {0x11, 0x22});
    EXPECT_EQ(link.ReadResponse(0, 1.0f, EchoSkip::None), 0);
    EXPECT_EQ(received(), (std::vector<std::uint8_t>{0x11, 0x22}));
    // Seen at the 0.75 s poll, then 0.03 s quiet and one more 0.25 s wait.
    EXPECT_NEAR(clock.now() - t0, 0.75 + 0.03 + 0.25, 1e-3);
}

TEST_F(ReadResponseTest, AnswerEndsWhenTheLineFallsQuiet) {
    struct Case {
        float timeOut;
        double gap;  // seconds between the two parts of the answer
        std::size_t length;
    };
    // After a chunk the read waits 0.03 s, and with a time-out once more (0.25 s at most).
    for (const Case& c : {Case{1.0f, 0.2, 6}, Case{1.0f, 0.4, 3}, Case{0.0f, 0.02, 6},
                          Case{0.0f, 0.1, 3}, Case{0.1f, 0.1, 6}, Case{0.1f, 0.2, 3}}) {
        SCOPED_TRACE(testing::Message() << "time-out " << c.timeOut << " gap " << c.gap);
        LinkRig rig;
        ASSERT_TRUE(rig.openPort());
        const double start = rig.clock.now();
        rig.driver.arriveAt(start, {1, 2, 3});
        rig.driver.arriveAt(start + c.gap, {4, 5, 6});
        rig.clock.advance(0.0);

        EXPECT_EQ(rig.link.ReadResponse(0, c.timeOut, EchoSkip::None), 0);
        EXPECT_EQ(static_cast<std::size_t>(rig.buffers.RxLen), c.length);
    }
}

TEST_F(ReadResponseTest, LongAnswersAreReadInChunksAndGrowTheBuffer) {
    struct Case {
        std::size_t length;
        std::size_t bufferSize;
    };
    for (const Case& c : {Case{1, 257}, Case{255, 257}, Case{256, 257}, Case{257, 513},
                          Case{292, 513}, Case{600, 769}}) {
        SCOPED_TRACE(c.length);
        LinkRig rig;
        ASSERT_TRUE(rig.openPort());
        const auto answer = Sequence(c.length);
        rig.driver.arriveAt(0.01, answer);

        EXPECT_EQ(rig.link.ReadResponse(0, 1.0f, EchoSkip::None), 0);

        EXPECT_EQ(rig.received(), answer);
        EXPECT_EQ(rig.buffers.RxBuf.size(), c.bufferSize);
        for (auto asked : rig.driver.readLengths) EXPECT_LE(asked, 255u);
    }
}

TEST_F(ReadResponseTest, DriverClaimingMoreThanAskedCannotOverflow) {
    driver.overreport = 40;
    driver.arriveAt(t0 + 0.01, Sequence(255));
    driver.arriveAt(t0 + 0.1, Sequence(255));

    EXPECT_EQ(link.ReadResponse(0, 1.0f, EchoSkip::None), 0);

    EXPECT_EQ(buffers.RxLen, 510);
    EXPECT_LE(static_cast<std::size_t>(buffers.RxLen), buffers.RxBuf.size());
}

TEST_F(ReadResponseTest, FailingDriverCallsReturnTwoWithWhatWasStored) {
    struct Case {
        const char* name;
        DriverCall failing;
        double armedAfter;  // seconds after the start of the read; < 0: before it
        double arrival;     // when the answer arrives, relative to the start
        std::int32_t stored;
    };
    for (const Case& c : {Case{"first queue query", DriverCall::GetQueueStatus, -1, 0.0, 0},
                          Case{"query while waiting", DriverCall::GetQueueStatus, 0.1, 0.6, 0},
                          Case{"read", DriverCall::Read, -1, 0.0, 0},
                          Case{"query after a chunk", DriverCall::GetQueueStatus, 0.01, 0.0, 3}}) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        ASSERT_TRUE(rig.openPort());
        rig.driver.echo = false;
        const double start = rig.clock.now();
        rig.driver.arriveAt(start + c.arrival, {1, 2, 3});
        rig.clock.advance(0.0);
        if (c.armedAfter < 0) {
            rig.driver.failCall(c.failing, 1);
        } else {
            rig.clock.schedule(start + c.armedAfter, [&rig, &c] { rig.driver.failCall(c.failing, 1); });
        }

        EXPECT_EQ(rig.link.ReadResponse(0, 1.0f, EchoSkip::None), 2);

        EXPECT_EQ(rig.link.FtStatus, static_cast<std::int32_t>(ft::IO_ERROR));
        EXPECT_EQ(rig.buffers.RxLen, c.stored);
    }
}

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct EchoCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> parts;  // arriving 0.1 s apart
    std::vector<std::uint8_t> answer;
};

TEST_F(ReadResponseTest, EchoEndsAfterTheFrameFollowedByHV) {
    // A frame that holds "HV" itself, as a firmware block may.
    const std::vector<std::uint8_t> frame = {0x55, 0x21, 'H', 'V', 0x07};
    const auto echo = [&frame](const std::string& after) {
        std::vector<std::uint8_t> bytes = frame;
        for (char c : "HV" + after) bytes.push_back(static_cast<std::uint8_t>(c));
        return bytes;
    };
    const std::vector<EchoCase> cases = {
        {"whole echo in one read", {echo("ok")}, Bytes("ok")},
        {"after the lone lead byte's echo", {Concat({0xFF}, echo("ok"))}, Bytes("ok")},
        {"after a stale byte and the lead byte's echo", {Concat({'x', 0xFF}, echo("ok"))},
         Bytes("ok")},
        {"the frame's own HV does not end it", {{0x55, 0x21, 'H'}, {'V', 0x07, 'H'}, Bytes("Vok")},
         Bytes("ok")},
        {"the closing HV split across reads", {Concat(frame, {'H'}), Bytes("Vok")}, Bytes("ok")},
        {"the frame and HV again are answer", {echo(""), echo("ok")}, echo("ok")},
        {"an HV without the whole frame does not end it", {Concat({0x55, 0x21, 0x07}, Bytes("HVok"))},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        ASSERT_TRUE(rig.openPort());
        rig.setFrame(frame);
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            rig.driver.arriveAt(rig.clock.now() + 0.01 + 0.1 * static_cast<double>(i), c.parts[i]);
        }
        EXPECT_EQ(rig.link.ReadResponse(0, 1.0f, EchoSkip::Frame), 0);
        EXPECT_EQ(rig.received(), c.answer);
    }
}

TEST_F(ReadResponseTest, EmptyFrameLeavesTheFirstHVToEndTheEcho) {
    setFrame({});
    driver.arriveAt(t0 + 0.01, Bytes("aHxHVok"));

    EXPECT_EQ(link.ReadResponse(0, 1.0f, EchoSkip::Frame), 0);

    EXPECT_EQ(received(), Bytes("ok"));
}

}  // namespace
