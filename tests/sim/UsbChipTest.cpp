// The cradle's USB chip between the line and the computer: bytes held until a 62-byte packet
// fills or the free-running latency timer runs out, and how far a purge reaches.
#include "SimRig.h"

#include <algorithm>
#include <cmath>

using namespace frames;

namespace {

// The time a frame's bytes and its echo need on the wire.
double WireTime(std::size_t bytes) { return static_cast<double>(bytes) * SimRig::kByteTime; }

// The computer's queue count after each of `times` (absolute clock times, rising).
std::vector<std::uint32_t> QueuedAt(SimRig& rig, const std::vector<double>& times) {
    std::vector<std::uint32_t> counts;
    for (double t : times) {
        rig.clock.advance(t - rig.clock.now());
        counts.push_back(rig.queued());
    }
    return counts;
}

TEST(UsbChip, DefaultsAreTheRealChips) {
    SimRig rig;
    EXPECT_EQ(rig.cradle.chip().latencyTimerMs(), 16);
    EXPECT_EQ(rig.cradle.purgeReach(), UsbChip::PurgeReach::Computer);
}

TEST(UsbChip, EachByteWaitsForTheNextExpiryOfTheLatencyTimer) {
    struct Case {
        int latencyMs;
        double phase;
    };
    // A 5-byte frame written at 0.1 s: its echo bytes and "HV" come off the wire one byte time
    // (0.69 ms) apart and reach the computer at the first expiry of the timer after each, the
    // timer running freely at its phase.
    for (const Case& c : {Case{16, 0.0}, Case{16, 0.005}, Case{16, 0.0151}, Case{1, 0.0},
                          Case{1, 0.0004}, Case{4, 0.0021}, Case{40, 0.013}}) {
        SCOPED_TRACE(testing::Message() << c.latencyMs << " ms, phase " << c.phase);
        SimRig rig;
        rig.cradle.chip().setLatencyTimerMs(c.latencyMs);
        rig.cradle.chip().setTimerPhase(c.phase);
        rig.open();
        const double written = 0.1;
        rig.clock.advance(written - rig.clock.now());
        rig.write({0xFF, 0x21, 'Z', 0x04, 0x00});  // RAM write; the answer follows 40 ms later
        const double period = c.latencyMs / 1000.0;
        // Sampled every 0.5 ms, off the expiries.
        for (double t = written + 0.00013; t < written + 0.040; t += 0.0005) {
            const double lastExpiry = c.phase + std::floor((t - c.phase) / period) * period;
            const double offWire = std::max(0.0, (lastExpiry - written) / SimRig::kByteTime);
            const auto expected = static_cast<std::uint32_t>(std::min(7.0, std::floor(offWire)));
            rig.clock.advance(t - rig.clock.now());
            ASSERT_EQ(rig.queued(), expected) << "at " << t;
        }
    }
}

TEST(UsbChip, SixtyTwoBytesGoAtOnceWithoutWaitingForTheTimer) {
    SimRig rig;
    rig.cradle.chip().setLatencyTimerMs(255);
    rig.cradle.chip().setTimerPhase(0.2);  // no expiry between 0 and 0.2 s
    rig.open();
    ASSERT_EQ(rig.clock.now(), 0.0);
    rig.write(Read(0x0000, 290));  // 8-byte frame, "HV", a 292-byte answer from 40 ms on
    const double answerStart = WireTime(8) + 0.040;
    // The echo and "HV" (10 bytes) wait; the packet goes when the answer's 52nd byte is in.
    const double packetFull = answerStart + WireTime(52);
    const double secondFull = packetFull + WireTime(62);
    EXPECT_EQ(QueuedAt(rig, {answerStart, packetFull - 1e-5, packetFull + 1e-5, secondFull - 1e-5,
                             secondFull + 1e-5}),
              (std::vector<std::uint32_t>{0, 0, 62, 62, 124}));
    // At 0.2 s the timer sends on the 46 bytes held after the third packet (10 + 222 are in).
    EXPECT_EQ(QueuedAt(rig, {0.2 - 1e-5, 0.2 + 1e-5}), (std::vector<std::uint32_t>{186, 232}));
    EXPECT_EQ(QueuedAt(rig, {1.0}), (std::vector<std::uint32_t>{8 + 2 + 292}));
}

TEST(UsbChip, PurgeReachesTheChipOnlyThroughTheVendorLibrary) {
    struct Case {
        UsbChip::PurgeReach reach;
        double purgeAt;                // after the write
        std::size_t expectedAfterPurge;  // bytes that still reach the computer
    };
    // The 30-byte programming frame and "HV" are off the wire at 22.2 ms; the timer (phase 0)
    // sends the first 23 bytes on at 16 ms and holds the other 9 until 32 ms. The acknowledgement
    // is off the wire at 62.2 ms.
    const Case cases[] = {
        {UsbChip::PurgeReach::ChipAndComputer, 0.030, 2},
        {UsbChip::PurgeReach::Computer, 0.030, 9 + 2},
        // Bytes still on the wire get through either way.
        {UsbChip::PurgeReach::ChipAndComputer, 0.010, (32 - 14) + 2},
        {UsbChip::PurgeReach::Computer, 0.010, 32 + 2},
        // Once the timer has sent them on, either purge empties the computer's queue.
        {UsbChip::PurgeReach::Computer, 0.0325, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.reach == UsbChip::PurgeReach::Computer ? "serial" : "vendor")
                                        << " purge at " << c.purgeAt);
        SimRig rig;
        rig.cradle.setPurgeReach(c.reach);
        rig.cradle.chip().setTimerPhase(0.0);
        rig.open();
        Bytes program(24, 0);
        const Bytes frame = Write(0x0000, program);
        ASSERT_EQ(frame.size(), 30u);
        rig.write(frame);
        rig.clock.advance(c.purgeAt);
        rig.purge();
        EXPECT_EQ(rig.queued(), 0u);
        const Bytes rest = rig.collect(1.0);
        ASSERT_EQ(rest.size(), c.expectedAfterPurge);
        EXPECT_EQ(Bytes(rest.end() - 2, rest.end()), (Bytes{0x00, 0x00}));
    }
}

TEST(UsbChip, OpeningThePortEmptiesTheChip) {
    SimRig rig;
    rig.cradle.chip().setLatencyTimerMs(255);
    rig.open();
    rig.write(Read(0x0000, 2));
    rig.clock.advance(0.1);
    EXPECT_EQ(rig.cradle.chip().held(rig.clock.now()), 8u + 2u + 4u);
    EXPECT_EQ(rig.cradle.FT_Close(rig.handle), ft::OK);
    rig.open();
    EXPECT_EQ(rig.cradle.chip().held(rig.clock.now()), 0u);
    EXPECT_TRUE(rig.collect(1.0).empty());
}

}  // namespace
