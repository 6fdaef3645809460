// Load mode, 64-byte blocks, read-back and reboot, with the tracer's firmware fault knobs. Frames
// go as the firmware load sends them: a lone 0xFF, a pause, then the 0x55-led frame, with the
// echo left in the queue up to "HV".
#include "SimRig.h"

using namespace frames;

namespace {

Bytes Block(std::uint16_t address, std::uint8_t seed) {
    Bytes data(64);
    for (int i = 0; i < 64; ++i) data[i] = static_cast<std::uint8_t>(seed + 7 * i);
    return Write(address, data, kAlt);
}

// Sends like the firmware load: lone 0xFF, 0.02 s, the frame; returns what follows "HV".
Bytes SendLine(SimRig& rig, const Bytes& frame, double wait = 1.0) {
    rig.purge();
    rig.write({0xFF});
    rig.clock.advance(0.02);
    rig.write(frame);
    const Bytes all = rig.collect(wait);
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        if (all[i] == 'H' && all[i + 1] == 'V') return Bytes(all.begin() + i + 2, all.end());
    }
    ADD_FAILURE() << "no end of echo";
    return {};
}

Bytes Ack(const Bytes& frame) {
    const std::uint16_t s = Sum(frame, 6);
    return {static_cast<std::uint8_t>(s & 0xFF), static_cast<std::uint8_t>(s >> 8)};
}

struct Loaded : SimRig {
    Loaded() : SimRig("needs-upgrade") {
        open();
        EXPECT_EQ(transact(LoadMode(0x00)), Bytes({0x00, 0x00}));
        EXPECT_TRUE(tracer().inLoadMode());
    }
};

TEST(FirmwareLoad, BlocksAreStoredAcknowledgedAndReadBack) {
    Loaded rig;
    const Bytes b0 = Block(0x4000, 1), b1 = Block(0x4040, 2);
    EXPECT_EQ(SendLine(rig, b0), Ack(b0));
    EXPECT_EQ(SendLine(rig, b1), Ack(b1));
    EXPECT_EQ(rig.tracer().blocksReceived(), 2);

    const Bytes back = SendLine(rig, Read(0x4000, 128, kAlt));
    const Bytes image = Concat(Bytes(b0.begin() + 6, b0.end()), Bytes(b1.begin() + 6, b1.end()));
    EXPECT_EQ(back, WithSum(image));
    // The header in memory is untouched by the load.
    EXPECT_EQ(rig.tracer().memory()[0], 'R');
}

TEST(FirmwareLoad, RebootAnswersResetAndTheTracerComesBackNew) {
    Loaded rig;
    SendLine(rig, Block(0x4000, 1));
    EXPECT_EQ(SendLine(rig, Reboot(1), 6.0), Bytes({'R', 'E', 'S', 'E', 'T'}));
    EXPECT_EQ(rig.tracer().reboots(), 1);
    EXPECT_EQ(rig.tracer().lastRebootBlockCount(), 1);
    EXPECT_FALSE(rig.tracer().inLoadMode());
    // Finishing load mode is acknowledged; then normal frames are answered with the header of a
    // later revision that reports its restart.
    EXPECT_EQ(rig.transact(LoadMode(0x80)), Bytes({0x00, 0x00}));
    const Bytes header = rig.transact(Read(0, 290, Normal));
    ASSERT_EQ(header.size(), 292u);
    EXPECT_EQ(header[0], 'S');
    EXPECT_NE(header[11] & 0x80, 0);
}

TEST(FirmwareLoad, EnteringLoadModeErasesTheFirmwareSpace) {
    Loaded rig;
    SendLine(rig, Block(0x4000, 9));
    EXPECT_EQ(rig.transact(LoadMode(0x00)), Bytes({0x00, 0x00}));
    EXPECT_EQ(SendLine(rig, Read(0x4000, 4, kAlt)), WithSum({0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(FirmwareLoad, BlockLeftUnacknowledgedThenAccepted) {
    Loaded rig;
    rig.tracer().leaveBlockUnacknowledged(1, 2);
    const Bytes b0 = Block(0x4000, 1), b1 = Block(0x4040, 2);
    EXPECT_EQ(SendLine(rig, b0), Ack(b0));
    EXPECT_TRUE(SendLine(rig, b1).empty());
    EXPECT_TRUE(SendLine(rig, b1).empty());
    EXPECT_EQ(SendLine(rig, b1), Ack(b1));
}

TEST(FirmwareLoad, UnplugAtABlockPullsTheCradle) {
    Loaded rig;
    rig.tracer().unplugAtBlock(1);
    SendLine(rig, Block(0x4000, 1));
    rig.purge();
    rig.write({0xFF});
    rig.clock.advance(0.02);
    rig.write(Block(0x4040, 2));
    rig.clock.advance(0.2);
    EXPECT_FALSE(rig.cradle.plugged());
    std::uint32_t n = 0;
    EXPECT_EQ(rig.cradle.FT_GetQueueStatus(rig.handle, n), ft::IO_ERROR);
    std::uint32_t count = 9;
    EXPECT_EQ(rig.cradle.FT_ListDevicesCount(count), ft::OK);
    EXPECT_EQ(count, 0u);
}

TEST(FirmwareLoad, ChangedReadBackByteStillCarriesAFittingChecksum) {
    Loaded rig;
    const Bytes b0 = Block(0x4000, 1);
    SendLine(rig, b0);
    rig.tracer().corruptReadBack(5);
    const Bytes back = SendLine(rig, Read(0x4000, 64, kAlt));
    ASSERT_EQ(back.size(), 66u);
    EXPECT_NE(back[5], b0[6 + 5]);
    EXPECT_EQ(back, WithSum(Bytes(back.begin(), back.end() - 2)));
}

TEST(FirmwareLoad, RebootKnobs) {
    {
        Loaded rig;
        rig.tracer().leaveRebootUnanswered(2);
        EXPECT_TRUE(SendLine(rig, Reboot(3), 6.0).empty());
        EXPECT_TRUE(SendLine(rig, Reboot(3), 6.0).empty());
        EXPECT_EQ(rig.tracer().reboots(), 0);
        EXPECT_EQ(SendLine(rig, Reboot(3), 6.0), Bytes({'R', 'E', 'S', 'E', 'T'}));
    }
    {
        Loaded rig;
        rig.tracer().answerRebootWithExtraByte(true);
        EXPECT_EQ(SendLine(rig, Reboot(3), 6.0).size(), 6u);
    }
}

}  // namespace
