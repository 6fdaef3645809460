#include "LinkFixture.h"

#include "tracer/BackupCommand.h"

#include <optional>

namespace {

using ByteVec = std::vector<std::uint8_t>;

const ByteVec kMarkerQuery = {0xFF, 0x21, 0x52, 0x07, 0x08, 0x02, 0x02, 0x00};
const ByteVec kMakeFrame = {0xFF, 0x21, 0x62, 0x05, 0x62, 0x62};
const ByteVec kRestoreFrame = {0xFF, 0x21, 0x62, 0x05, 0x72, 0x72};

TEST(BackupRevisionGate, OldFirmwareWithoutTheAlternativeLeadSendsNothing) {
    struct Case {
        std::string revision;
        bool vt5;
        bool sends;
    };
    for (const Case& c : {Case{"O", false, false}, Case{"P", false, true}, Case{"Q", false, true},
                          Case{"p", false, true}, Case{"A", false, false}, Case{"A", true, true},
                          Case{"", false, false}, Case{"", true, false}}) {
        SCOPED_TRACE("revision '" + c.revision + "'" + (c.vt5 ? " alternative lead" : ""));
        LinkRig rig;
        ASSERT_TRUE(rig.openPort());
        rig.transactions.VT5Mode = c.vt5;
        rig.driver.answers.push_back(WithChecksum(Bytes("V3")));

        EXPECT_EQ(SendBackupCommand(rig.transactions, c.revision, BackupRequest::QueryMarker()), c.sends);
        EXPECT_EQ(rig.driver.writes.empty(), !c.sends);
    }
}

TEST(BackupQuery, AValidMarkerIsV3OrV5) {
    struct Case {
        const char* name;
        std::optional<ByteVec> first, second;  // answers to the query and its retry
        bool result;
        std::size_t frames;
    };
    const ByteVec v5 = WithChecksum(Bytes("V5"));
    ByteVec v5Garbled = v5;
    v5Garbled[2] ^= 0x01;
    const std::vector<Case> cases = {
        {"V3", WithChecksum(Bytes("V3")), std::nullopt, true, 1},
        {"V5", v5, std::nullopt, true, 1},
        {"V4", WithChecksum(Bytes("V4")), std::nullopt, false, 1},
        {"lower-case v3", WithChecksum(Bytes("v3")), std::nullopt, false, 1},
        {"erased memory", WithChecksum({0xFF, 0xFF}), std::nullopt, false, 1},
        {"silence twice", std::nullopt, std::nullopt, false, 2},
        {"silence, then V3", std::nullopt, WithChecksum(Bytes("V3")), true, 2},
        // The marker bytes count even when the checksum never matches.
        {"V5 with a wrong checksum twice", v5Garbled, v5Garbled, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        ASSERT_TRUE(rig.openPort());
        rig.driver.answers.push_back(c.first);
        rig.driver.answers.push_back(c.second);

        EXPECT_EQ(SendBackupCommand(rig.transactions, "P", BackupRequest::QueryMarker()), c.result);

        ASSERT_EQ(rig.driver.writes.size(), c.frames);
        for (const auto& w : rig.driver.writes) EXPECT_EQ(w.bytes, kMarkerQuery);
        if (c.frames == 2) {
            // The retry follows a 1 s pause after the failed transaction.
            EXPECT_GT(rig.driver.writes[1].time - rig.driver.writes[0].time, 1.0);
        }
        EXPECT_EQ(rig.buffers.TxBuf.size(), 9u);
    }
}

TEST(BackupMakeRestore, AnyTwoByteAnswerAfterTheWaitIsSuccess) {
    struct Case {
        const char* name;
        bool restore, backup;
        std::optional<ByteVec> answer;
        ByteVec frame;
        bool result;
    };
    const ByteVec neither = {0xFF, 0x21, 0x62, 0x05, 0x00, 0x00};
    const std::vector<Case> cases = {
        {"make, two bytes", false, true, ByteVec{0x12, 0x34}, kMakeFrame, true},
        {"make, three bytes", false, true, ByteVec{0x00, 0x00, 0x00}, kMakeFrame, false},
        {"make, one byte", false, true, ByteVec{0x00}, kMakeFrame, false},
        {"make, silence", false, true, std::nullopt, kMakeFrame, false},
        {"restore", true, false, ByteVec{'o', 'k'}, kRestoreFrame, true},
        {"restore wins over make", true, true, ByteVec{0, 0}, kRestoreFrame, true},
        {"neither", false, false, ByteVec{0, 0}, neither, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        ASSERT_TRUE(rig.openPort());
        rig.driver.answerDelay = 2.0;  // the tracer works on its memory first
        rig.driver.answers.push_back(c.answer);

        BackupRequest request;
        request.restore = c.restore;
        request.backup = c.backup;
        EXPECT_EQ(SendBackupCommand(rig.transactions, "P", request), c.result);

        ASSERT_EQ(rig.driver.writes.size(), 1u);
        EXPECT_EQ(rig.driver.writes[0].bytes, c.frame);
        EXPECT_EQ(rig.buffers.TxBuf.size(), 7u);
        EXPECT_EQ(rig.buffers.TxLen, 6);
        // The echo is purged 0.03 s after the write, the tracer gets 2.2 s, then the read takes
        // an answer already waiting (0.03 s and 0.25 s of quiet) or waits out its 1 s time-out.
        EXPECT_NEAR(rig.clock.now() - rig.driver.writes[0].time, c.answer ? 2.51 : 3.48, 1e-4);
    }
}

TEST_F(LinkFixture, MakeBackupInAlternativeModeLeadsWithALoneByte) {
    ASSERT_TRUE(openPort());
    transactions.VT5Mode = true;
    driver.answers.push_back(ByteVec{0, 0});

    EXPECT_TRUE(SendBackupCommand(transactions, "A", BackupRequest::Make()));

    ASSERT_EQ(driver.writes.size(), 2u);
    EXPECT_EQ(driver.writes[0].bytes, ByteVec{0xFF});
    EXPECT_EQ(driver.writes[1].bytes, (ByteVec{0x55, 0x21, 0x62, 0x05, 0x62, 0x62}));
    EXPECT_GE(driver.writes[1].time - driver.writes[0].time, 0.02 - 1e-9);
}

TEST_F(LinkFixture, BackupCommandRaisesDtrAndGivesUpWhenItCannot) {
    ASSERT_TRUE(openPort());
    link.PortLines[0].DTR = false;
    driver.failCall(DriverCall::SetDtr, 1);

    EXPECT_FALSE(SendBackupCommand(transactions, "P", BackupRequest::Make()));
    EXPECT_TRUE(driver.writes.empty());

    driver.answers.push_back(ByteVec{0, 0});
    EXPECT_TRUE(SendBackupCommand(transactions, "P", BackupRequest::Make()));
    EXPECT_TRUE(link.PortLines[0].DTR);
}

}  // namespace
