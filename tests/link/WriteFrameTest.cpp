#include "LinkFixture.h"

namespace {

const std::vector<std::uint8_t> kFrame = {0xFF, 0x21, 0x52, 0x07, 0x00, 0x00, 0x22, 0x01};

TEST_F(LinkFixture, EmptyFrameOnlyEmptiesTheReceiveQueue) {
    ASSERT_TRUE(openPort());
    driver.arriveAt(0.0, {1, 2, 3});
    clock.advance(0.001);
    link.NoDeviceMsgShown = true;
    buffers.TxBuf.clear();
    buffers.TxLen = 0;

    EXPECT_TRUE(link.WriteFrame(0, WriteOptions()));

    EXPECT_EQ(driver.queued(), 0u);
    EXPECT_EQ(driver.count(DriverCall::Write), 0);
    EXPECT_TRUE(link.NoDeviceMsgShown);
}

TEST_F(LinkFixture, LeadByteGoesAloneAndThePausedFrameFollows) {
    ASSERT_TRUE(openPort());
    setFrame(kFrame);
    link.NoDeviceMsgShown = true;

    EXPECT_TRUE(link.WriteFrame(0, WriteOptions().purgingEcho().withLeadByte()));

    ASSERT_EQ(driver.writes.size(), 2u);
    EXPECT_EQ(driver.writes[0].bytes, (std::vector<std::uint8_t>{0xFF}));
    EXPECT_EQ(driver.writes[1].bytes, kFrame);
    EXPECT_GE(driver.writes[1].time - driver.writes[0].time, 0.02 - 1e-9);
    EXPECT_LT(driver.writes[1].time - driver.writes[0].time, 0.03);
    EXPECT_FALSE(link.NoDeviceMsgShown);
}

TEST_F(LinkFixture, PurgeAfterDropsTheEchoAndWithoutItTheEchoStays) {
    ASSERT_TRUE(openPort());
    setFrame(kFrame);
    EXPECT_TRUE(link.WriteFrame(0, WriteOptions().purgingEcho()));
    EXPECT_EQ(driver.queued(), 0u);
    EXPECT_GE(clock.now(), 0.03 - 1e-9);

    EXPECT_TRUE(link.WriteFrame(0, WriteOptions()));
    EXPECT_EQ(driver.queued(), kFrame.size() + 2);
}

TEST_F(LinkFixture, PurgeBeforeEmptiesWhatIsWaiting) {
    ASSERT_TRUE(openPort());
    driver.echo = false;
    driver.arriveAt(0.0, {9, 9, 9});
    clock.advance(0.001);
    setFrame(kFrame);

    EXPECT_TRUE(link.WriteFrame(0, WriteOptions()));
    EXPECT_EQ(driver.queued(), 0u);
    EXPECT_EQ(driver.count(DriverCall::Purge), 1);
}

TEST_F(LinkFixture, QueueThatKeepsRefillingFailsTheAttemptAfterTwoSeconds) {
    ASSERT_TRUE(openPort());
    driver.queueKeepsRefilling = true;
    driver.arriveAt(0.0, {1});
    clock.advance(0.001);
    setFrame(kFrame);

    EXPECT_FALSE(link.WriteFrame(0, WriteOptions()));

    // Two attempts of a little over 2 s each, with a recovery between them; nothing written.
    EXPECT_GT(clock.now(), 4.0);
    EXPECT_LT(clock.now(), 5.0);
    EXPECT_EQ(driver.count(DriverCall::Write), 0);
    EXPECT_TRUE(panel.messages.empty());
}

TEST(WriteFrameFailures, EveryFailedStepCountsAsAFailedAttempt) {
    struct Case {
        const char* name;
        DriverCall failing;  // driver call that fails
        int failures;
        std::uint32_t shortWrite;
        bool leadByte;
        bool ok;
    };
    for (const Case& c : {Case{"purge before", DriverCall::Purge, 2, 0, false, false},
                          Case{"frame write", DriverCall::Write, 2, 0, false, false},
                          Case{"short write", DriverCall::Write, 0, 1, false, false},
                          // The frame still goes out after a failed lone byte, but the attempt
                          // counts as failed and the second attempt sends everything again.
                          Case{"lead byte write", DriverCall::Write, 1, 0, true, true}}) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        ASSERT_TRUE(rig.openPort());
        rig.driver.arriveAt(0.0, {1});  // something for the purge to empty
        rig.clock.advance(0.001);
        rig.setFrame(kFrame);
        if (c.failures) rig.driver.failCall(c.failing, c.failures);
        rig.driver.shortWrite = c.shortWrite;

        EXPECT_EQ(rig.link.WriteFrame(0, WriteOptions().withLeadByte(c.leadByte)), c.ok);

        EXPECT_EQ(rig.driver.count(DriverCall::ListDevicesCount), 2);  // one recovery
    }
}

TEST_F(LinkFixture, PurgeAfterFailureFailsTheAttempt) {
    ASSERT_TRUE(openPort());
    setFrame(kFrame);
    driver.failCall(DriverCall::Purge, 2);  // the echo purges of both attempts
    driver.echo = false;

    EXPECT_FALSE(link.WriteFrame(0, WriteOptions().purgingEcho()));
    EXPECT_EQ(driver.count(DriverCall::Write), 2);
}

TEST_F(LinkFixture, FrameLengthOutsideTheBufferIsRefused) {
    ASSERT_TRUE(openPort());
    for (std::int32_t length : {-1, 9, 1000}) {
        SCOPED_TRACE(length);
        buffers.TxBuf = kFrame;
        buffers.TxLen = length;
        EXPECT_FALSE(link.WriteFrame(0, WriteOptions().purgingEcho().withLeadByte()));
    }
    EXPECT_TRUE(driver.writes.empty());
    EXPECT_EQ(driver.count(DriverCall::ListDevicesCount), 0);  // no recovery for a bad frame
}

}  // namespace
