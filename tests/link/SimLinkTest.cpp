// The link against the simulated cradle and tracer: real echo, "HV", 14400 baud timing and the
// tracer's own answers, in virtual time.
#include "LinkFixture.h"

#include "tracer/BackupCommand.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "sim/SimTracer.h"
#include "support/Wire.h"

#include <algorithm>
#include <string>

namespace {

using ByteVec = std::vector<std::uint8_t>;

constexpr double kToday = 46188.4166667;  // 15 June 2026, 10:00 as an OLE date
const ByteVec kReadHeader = {0xFF, 0x21, 0x52, 0x07, 0x00, 0x00, 0x22, 0x01};  // 290 bytes at 0
const ByteVec kReadMarker = {0xFF, 0x21, 0x52, 0x07, 0x08, 0x02, 0x02, 0x00};

struct SimRig {
    explicit SimRig(const std::string& scenario)
        : cradle(clock), panel(clock), link(cradle, clock, panel, buffers),
          transactions(link, clock, buffers) {
        EXPECT_TRUE(LoadScenario(cradle, scenario, kToday));
    }

    // Sends `frame` through SendCommand expecting `expected` data bytes (or an acknowledgement).
    std::int16_t send(const ByteVec& frame, std::int32_t expected, bool dataAnswer = true) {
        buffers.TxBuf = frame;
        buffers.TxLen = static_cast<std::int32_t>(frame.size());
        return transactions.SendCommand(dataAnswer ? ExpectedAnswer::Data(expected)
                                                   : ExpectedAnswer::Acknowledgement());
    }

    ByteVec received() const {
        return {buffers.RxBuf.begin(), buffers.RxBuf.begin() + buffers.RxLen};
    }

    VirtualClock clock;
    SimCradle cradle;
    FakePanel panel;
    FrameBuffers buffers;
    D2XX link;
    Transactions transactions;
};

TEST(SimLink, OpensTheCradleWithItsSerialSettings) {
    SimRig rig("healthy");
    ASSERT_TRUE(rig.link.OpenInterface());
    const auto port = rig.cradle.portState(0);
    EXPECT_TRUE(port.open);
    EXPECT_EQ(port.baud, 14400u);
    EXPECT_TRUE(port.dtr);
    EXPECT_TRUE(port.rts);
    EXPECT_EQ(rig.link.DeviceDescription[0], "VANTO USB Interface");
    EXPECT_TRUE(rig.panel.messages.empty());
}

TEST(SimLink, DiscoveryMessagesOfTheScenarios) {
    struct Case {
        const char* scenario;
        std::string text;
    };
    for (const Case& c : {Case{"no-interface", linktext::kNoDevice},
                          Case{"two-interfaces", linktext::kTooManyRadio}}) {
        SCOPED_TRACE(c.scenario);
        SimRig rig(c.scenario);
        EXPECT_FALSE(rig.link.OpenInterface());
        ASSERT_EQ(rig.panel.messages.size(), 1u);
        EXPECT_EQ(rig.panel.messages[0].text, c.text);
        EXPECT_EQ(rig.cradle.openHandles(), 0);
    }
}

TEST(SimLink, HeaderReadArrivesWholeAndChecked) {
    SimRig rig("healthy");
    ASSERT_TRUE(rig.link.OpenInterface());

    EXPECT_EQ(rig.send(kReadHeader, 290), 0);

    EXPECT_FALSE(rig.transactions.CommFailed);
    EXPECT_EQ(rig.received(), rig.cradle.tracer().header());
    EXPECT_EQ(rig.buffers.RxBuf.size(), 513u);
    EXPECT_FALSE(rig.transactions.VT5Mode);
}

TEST(SimLink, AnswerFaultsGiveTheirStatuses) {
    struct Case {
        const char* name;
        void (*fault)(SimCradle&);
        std::int16_t status;
        std::int32_t rxLen;
    };
    const std::vector<Case> cases = {
        {"dropped", [](SimCradle& c) { c.dropAnswers(1); }, 1, 0},
        {"garbled", [](SimCradle& c) { c.garbleAnswers(1); }, 3, 290},
        {"one byte short", [](SimCradle& c) { c.truncateAnswers(1, 1); }, 3, 291},
        {"read fails", [](SimCradle& c) { c.failCall(DriverCall::Read, 1); }, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimRig rig("healthy");
        ASSERT_TRUE(rig.link.OpenInterface());
        c.fault(rig.cradle);

        EXPECT_EQ(rig.send(kReadHeader, 290), c.status);
        EXPECT_EQ(rig.buffers.RxLen, c.rxLen);
        EXPECT_TRUE(rig.transactions.CommFailed);

        // The caller's single retry then succeeds.
        EXPECT_EQ(rig.send(kReadHeader, 290), 0);
        EXPECT_EQ(rig.buffers.RxLen, 290);
    }
}

TEST(SimLink, ModeMarkerSwitchesTheLeadOnTheWire) {
    SimRig rig("needs-upgrade");
    ASSERT_TRUE(rig.link.OpenInterface());
    rig.cradle.clearRecord();

    EXPECT_EQ(rig.send(kReadHeader, 290), 0);

    EXPECT_TRUE(rig.transactions.VT5Mode);
    EXPECT_EQ(rig.received(), rig.cradle.tracer().header());
    const auto& writes = rig.cradle.writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].bytes, kReadHeader);
    EXPECT_EQ(writes[1].bytes, ByteVec{0xFF});
    ByteVec alternative = kReadHeader;
    alternative[0] = 0x55;
    EXPECT_EQ(writes[2].bytes, alternative);
    EXPECT_GE(writes[2].time - writes[1].time, 0.02 - 1e-9);

    // The next transaction keeps the lead at once.
    rig.cradle.clearRecord();
    EXPECT_EQ(rig.send(kReadMarker, 2), 0);
    EXPECT_EQ(rig.received(), Bytes("V5"));
    ASSERT_EQ(rig.cradle.writes().size(), 2u);
    EXPECT_EQ(rig.cradle.writes()[1].bytes[0], 0x55);
}

TEST(SimLink, LineTransactionSkipsTheEchoUpToHV) {
    SimRig rig("alt-lead-only");
    ASSERT_TRUE(rig.link.OpenInterface());
    EXPECT_EQ(rig.send(kReadHeader, 290), 1);  // silent to the normal lead

    for (bool lineState : {true, false}) {
        SCOPED_TRACE(lineState ? "DTR up" : "DTR down");
        ByteVec frame = kReadHeader;
        frame[0] = 0x55;
        rig.buffers.TxBuf = frame;
        rig.buffers.TxLen = 8;

        EXPECT_EQ(rig.transactions.SendCommandLine(ExpectedAnswer::Data(290), lineState), 0);
        EXPECT_EQ(rig.received(), rig.cradle.tracer().header());
    }
}

TEST(SimLink, EveryCommandSucceedsAtOnceWhereverTheChipsTimerStands) {
    // The cradle's chip at its default 16 ms and a serial driver, whose purge leaves what the
    // chip holds: the echo's tail must not be taken for the answer, whatever the timer's phase.
    struct Case {
        const char* name;
        const char* scenario;
        ByteVec frame;
        std::int32_t dataBytes;  // < 0: an acknowledgement
    };
    const Case cases[] = {
        {"header read", "healthy", kReadHeader, 290},
        {"marker read", "healthy", kReadMarker, 2},
        {"programming frame (30 bytes)", "healthy", frames::Write(0x0000, ByteVec(24, 0x5A)), -1},
        {"RAM write", "healthy", {0xFF, 0x21, 0x5A, 0x04, 0x00}, -1},
        {"after the lone lead byte", "needs-upgrade", kReadMarker, 2},
        {"load mode, a byte past its count", "needs-upgrade", {0xFF, 0x21, 0x51, 0x05, 0x00, 0x00, 0x00}, -1},
    };
    for (const Case& c : cases) {
        for (int phaseMs = 0; phaseMs < 16; ++phaseMs) {
            SCOPED_TRACE(testing::Message() << c.name << ", timer phase " << phaseMs << " ms");
            SimRig rig(c.scenario);
            ASSERT_EQ(rig.cradle.purgeReach(), UsbChip::PurgeReach::Computer);
            rig.cradle.chip().setTimerPhase(phaseMs / 1000.0);
            ASSERT_TRUE(rig.link.OpenInterface());
            // The "VT5" tracer switches the lead first.
            if (std::string(c.scenario) == "needs-upgrade") {
                ASSERT_EQ(rig.send(kReadHeader, 290), 0);
            }
            rig.cradle.clearRecord();

            EXPECT_EQ(rig.send(c.frame, std::max(c.dataBytes, 0), c.dataBytes >= 0), 0);

            EXPECT_FALSE(rig.transactions.CommFailed);
            EXPECT_EQ(rig.cradle.callCount(DriverCall::Write), rig.transactions.VT5Mode ? 2 : 1);
        }
    }
}

TEST(SimLink, AnAnswerThatComesWithTheEchosTailIsKept) {
    // At a 60 ms latency the chip's timer sends the echo of a RAM write together with its
    // acknowledgement, 50 ms after the write: only the echo may be taken out.
    SimRig rig("healthy");
    rig.cradle.chip().setLatencyTimerMs(60);
    ASSERT_TRUE(rig.link.OpenInterface());
    rig.cradle.chip().setTimerPhase(rig.clock.now() + 0.050);
    rig.cradle.clearRecord();

    EXPECT_EQ(rig.send({0xFF, 0x21, 0x5A, 0x04, 0x00}, 0, false), 0);

    EXPECT_EQ(rig.cradle.callCount(DriverCall::Purge), 0);
    EXPECT_EQ(rig.cradle.callCount(DriverCall::Write), 1);
}

TEST(SimLink, AcknowledgementsCarryThePayloadSum) {
    SimRig rig("healthy");
    ASSERT_TRUE(rig.link.OpenInterface());

    // The invisible RAM write: no payload, acknowledged by 0x00 0x00.
    EXPECT_EQ(rig.send({0xFF, 0x21, 0x5A, 0x04, 0x00}, 2, false), 0);
    EXPECT_EQ(rig.buffers.RxLen, 0);

    // A memory write of "XY" at 0x0208 is acknowledged by the sum of the two bytes.
    EXPECT_EQ(rig.send({0xFF, 0x21, 0x57, 0x07, 0x08, 0x02, 'X', 'Y'}, 0, false), 0);
    EXPECT_EQ(rig.cradle.tracer().memory()[0x0208], 'X');
}

TEST(SimLink, BackupQueryFollowsTheStoredMarker) {
    struct Case {
        std::uint8_t first, second;
        bool valid;
    };
    for (const Case& c : {Case{'V', '3', true}, Case{'V', '5', true}, Case{'V', '4', false},
                          Case{0xFF, 0xFF, false}}) {
        SCOPED_TRACE(testing::Message() << c.first << c.second);
        SimRig rig("healthy");
        ASSERT_TRUE(rig.link.OpenInterface());
        rig.cradle.tracer().memory()[0x0208] = c.first;
        rig.cradle.tracer().memory()[0x0209] = c.second;

        EXPECT_EQ(SendBackupCommand(rig.transactions, "P", BackupRequest::QueryMarker()), c.valid);
    }
}

TEST(SimLink, BackupQueryOfASilentTracerIsFalseAfterOneRetry) {
    SimRig rig("healthy");
    ASSERT_TRUE(rig.link.OpenInterface());
    rig.cradle.dropAnswers(2);
    rig.cradle.clearRecord();

    EXPECT_FALSE(SendBackupCommand(rig.transactions, "P", BackupRequest::QueryMarker()));
    EXPECT_EQ(rig.cradle.writes().size(), 2u);
}

TEST(SimLink, MakeAndRestoreBackupAreAcknowledgedAfterTheTracersWork) {
    SimRig rig("healthy");
    ASSERT_TRUE(rig.link.OpenInterface());
    rig.cradle.tracer().clearBackup();

    EXPECT_TRUE(SendBackupCommand(rig.transactions, "P", BackupRequest::Make()));
    EXPECT_TRUE(rig.cradle.tracer().hasBackup());

    rig.cradle.tracer().memory()[20] ^= 0xFF;  // damage the header
    BackupRequest restoreOverMake = BackupRequest::Make();
    restoreOverMake.restore = true;
    EXPECT_TRUE(SendBackupCommand(rig.transactions, "P", restoreOverMake));
    EXPECT_EQ(rig.cradle.tracer().header(), *rig.cradle.tracer().backup());
}

TEST(SimLink, OldFirmwareGetsNoBackupCommand) {
    SimRig rig("old-firmware");
    ASSERT_TRUE(rig.link.OpenInterface());
    rig.cradle.clearRecord();

    EXPECT_FALSE(SendBackupCommand(rig.transactions, "O", BackupRequest::Make()));
    EXPECT_TRUE(rig.cradle.writes().empty());
}

TEST(SimLink, EmptyWriteOnAClosedPortRediscoversTheCradle) {
    SimRig rig("healthy");
    ASSERT_TRUE(rig.link.OpenInterface());
    rig.link.CloseAll();
    rig.link.NoDeviceMsgShown = true;
    rig.buffers.TxLen = 0;

    EXPECT_TRUE(rig.link.WriteFrame(0, WriteOptions()));

    EXPECT_TRUE(rig.link.PortOpen[0]);
    EXPECT_EQ(rig.cradle.openHandles(), 1);
    EXPECT_TRUE(rig.panel.messages.empty());
    EXPECT_GT(rig.clock.now(), 2.0);
    // Nothing written: the empty frame only empties the queue, and leaves the flag as it was.
    EXPECT_TRUE(rig.cradle.writes().empty());
    EXPECT_TRUE(rig.link.NoDeviceMsgShown);
    EXPECT_EQ(rig.send(kReadHeader, 290), 0);
}

TEST(SimLink, UnpluggedCradleFailsTheWriteWithTheNoDeviceBox) {
    SimRig rig("healthy");
    ASSERT_TRUE(rig.link.OpenInterface());
    rig.cradle.setPlugged(false);

    // The write gives up after its recovery; the read then fails on the dead handle.
    EXPECT_EQ(rig.send(kReadHeader, 290), 2);
    EXPECT_EQ(rig.buffers.RxLen, 0);

    EXPECT_EQ(rig.panel.messageTitles(), (std::vector<std::string>{linktext::kNoDeviceTitle}));
    EXPECT_FALSE(rig.link.PortOpen[0]);

    // Plugged in again: the next write recovers and the tracer answers.
    rig.cradle.setPlugged(true);
    EXPECT_EQ(rig.send(kReadHeader, 290), 0);
    EXPECT_EQ(rig.panel.messages.size(), 1u);
}

}  // namespace
