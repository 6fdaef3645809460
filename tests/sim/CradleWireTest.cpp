// The cradle's line: echo, end-of-echo mark, timing at 14400 baud, purge, queue and reads.
#include "SimRig.h"

using namespace frames;

namespace {

TEST(CradleWire, EchoThenHvThenAnswerWithChecksum) {
    SimRig rig;
    rig.open();
    const Bytes frame = Read(0x0000, 4);
    rig.write(frame);
    const Bytes all = rig.collect(1.0);

    const Bytes header = rig.tracer().header();
    const Bytes expected =
        Concat(Concat(frame, {'H', 'V'}), WithSum(Bytes(header.begin(), header.begin() + 4)));
    EXPECT_EQ(all, expected);
}

TEST(CradleWire, BytesArriveAtTheBaudRate) {
    SimRig rig;
    rig.open();
    const Bytes frame = Read(0x0000, 2);  // 8 bytes
    rig.write(frame);

    // Each echoed byte has arrived once it has gone out: byte k after (k + 1) byte times.
    rig.clock.advance(3 * SimRig::kByteTime + 1e-6);
    EXPECT_EQ(rig.queued(), 3u);
    rig.clock.advance(5 * SimRig::kByteTime);
    EXPECT_EQ(rig.queued(), 8u);
    // "HV" follows right after the frame's last byte.
    rig.clock.advance(2 * SimRig::kByteTime);
    EXPECT_EQ(rig.queued(), 10u);
    // The answer starts 40 ms after the end of the frame.
    const double frameEnd = 8 * SimRig::kByteTime;
    rig.clock.advance(frameEnd + 0.040 - rig.clock.now() - 1e-5);
    EXPECT_EQ(rig.queued(), 10u);
    rig.clock.advance(SimRig::kByteTime + 2e-5);
    EXPECT_EQ(rig.queued(), 11u);
    // 4 answer bytes (2 data + checksum) in all.
    rig.clock.advance(1.0);
    EXPECT_EQ(rig.queued(), 14u);
}

TEST(CradleWire, PurgeAfterThirtyMillisecondsLeavesOnlyTheAnswer) {
    // A 30-byte program frame is the longest the link purges after; its echo and "HV" must be
    // in, and no answer byte yet, 0.03 s after the write.
    SimRig rig;
    rig.open();
    Bytes program(24, 0);
    program[2] = 2;  // start delay
    program[5] = 2;  // interval
    const Bytes frame = Write(0x0000, program);
    ASSERT_EQ(frame.size(), 30u);
    rig.write(frame);
    rig.clock.advance(0.03);
    EXPECT_EQ(rig.queued(), 32u);
    rig.purge();
    const std::uint16_t sum = Sum(program);
    EXPECT_EQ(rig.collect(1.0),
              (Bytes{static_cast<std::uint8_t>(sum & 0xFF), static_cast<std::uint8_t>(sum >> 8)}));
}

TEST(CradleWire, PurgeKeepsBytesStillOnTheWay) {
    SimRig rig;
    rig.open();
    rig.write(Read(0x0000, 10));
    rig.clock.advance(4 * SimRig::kByteTime + 1e-6);
    rig.purge();
    EXPECT_EQ(rig.queued(), 0u);
    // The remaining four echo bytes, "HV" and the 12-byte answer still come.
    EXPECT_EQ(rig.collect(1.0).size(), 4u + 2u + 12u);
}

TEST(CradleWire, ReadTakesAtMostTheCountAskedFor) {
    SimRig rig;
    rig.open();
    rig.write(Read(0x0000, 290));
    rig.clock.advance(1.0);
    ASSERT_EQ(rig.queued(), 8u + 2u + 292u);

    Bytes chunk(255);
    std::uint32_t got = 0;
    ASSERT_EQ(rig.cradle.FT_Read(rig.handle, chunk.data(), 255, got), ft::OK);
    EXPECT_EQ(got, 255u);
    EXPECT_EQ(rig.queued(), 302u - 255u);
    Bytes rest(500);
    ASSERT_EQ(rig.cradle.FT_Read(rig.handle, rest.data(), 500, got), ft::OK);
    EXPECT_EQ(got, 47u);
    ASSERT_EQ(rig.cradle.FT_Read(rig.handle, rest.data(), 500, got), ft::OK);
    EXPECT_EQ(got, 0u);
}

TEST(CradleWire, LoneLeadByteIsEchoedButIsNoFrame) {
    SimRig rig("needs-upgrade");
    rig.open();
    rig.write({0xFF});
    rig.clock.advance(0.02);
    const Bytes frame = Read(0x0000, 2, kAlt);
    rig.write(frame);
    const Bytes all = rig.collect(1.0);
    // One "HV" only, and the tracer answered the 0x55 frame (not the lone 0xFF with "VT5").
    const Bytes header = rig.tracer().header();
    EXPECT_EQ(all, Concat(Concat(Concat({0xFF}, frame), {'H', 'V'}),
                          WithSum({header[0], header[1]})));
}

TEST(CradleWire, ExtraByteBeyondTheCountIsEchoedWithoutSecondMark) {
    SimRig rig;
    rig.open();
    const Bytes frame = LoadMode(0x00);  // 7 bytes, count 5
    rig.write(frame);
    const Bytes all = rig.collect(1.0);
    // Frame of six bytes, "HV", the seventh byte, then the acknowledgement 00 00.
    EXPECT_EQ(all, Concat(Concat(Bytes(frame.begin(), frame.begin() + 6), {'H', 'V'}),
                          {frame[6], 0x00, 0x00}));
}

TEST(CradleWire, LaterWriteQueuesBehindBytesStillGoingOut) {
    SimRig rig;
    rig.open();
    rig.write(Bytes(10, 0x00));  // no frame, just bytes
    rig.write(Bytes(10, 0x01));
    rig.clock.advance(15 * SimRig::kByteTime + 1e-6);
    const Bytes got = rig.readAll();
    ASSERT_EQ(got.size(), 15u);
    EXPECT_EQ(got[9], 0x00);
    EXPECT_EQ(got[10], 0x01);
}

TEST(CradleWire, EmptyCradleEchoesAndMarksButNeverAnswers) {
    SimRig rig("empty-cradle");
    rig.open();
    const Bytes frame = Read(0x0000, 290);
    rig.write(frame);
    EXPECT_EQ(rig.collect(5.0), Concat(frame, {'H', 'V'}));
}

TEST(CradleWire, NothingPassesAtTheWrongSerialSettings) {
    SimRig rig;
    ASSERT_EQ(rig.cradle.FT_Open(0, rig.handle), ft::OK);  // left at the default 9600 baud
    rig.write(Read(0x0000, 2));
    EXPECT_TRUE(rig.collect(1.0).empty());
}

TEST(CradleWire, ABrokenOffFrameIsAbandonedAfterAPause) {
    SimRig rig;
    rig.open();
    const Bytes frame = Read(0x0000, 2);
    rig.write(Bytes(frame.begin(), frame.begin() + 5));
    rig.clock.advance(0.5);
    rig.purge();
    rig.write(frame);
    const Bytes all = rig.collect(1.0);
    const Bytes header = rig.tracer().header();
    EXPECT_EQ(all, Concat(Concat(frame, {'H', 'V'}), WithSum({header[0], header[1]})));
}

TEST(CradleWire, AfterAReplugNothingWaitsBehindBytesLostWithTheCable) {
    // A long answer on its way back, or a long write still going out, is lost when the cradle is
    // pulled; once it is plugged in again (and enumerated) a frame is echoed and answered at once.
    struct Case {
        const char* what;
        Bytes inFlight;
    };
    const Case cases[] = {
        {"answer coming back", Read(0x0000, 4000)},  // about 2.8 s of answer
        {"bytes going out", Bytes(3000, 0x00)},       // about 2.1 s of writing, no frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimRig rig;
        rig.open();
        rig.write(c.inFlight);
        rig.clock.advance(0.2);
        rig.cradle.setPlugged(false);
        rig.cradle.setPlugged(true);
        EXPECT_EQ(rig.cradle.FT_Close(rig.handle), ft::OK);
        rig.clock.advance(1.5);  // the system enumerates the cradle again
        rig.open();
        const Bytes frame = Read(0x0000, 2);
        rig.write(frame);
        const Bytes header = rig.tracer().header();
        EXPECT_EQ(rig.collect(0.5), Concat(Concat(frame, {'H', 'V'}), WithSum({header[0], header[1]})));
    }
}

TEST(CradleWire, BytesThatArriveWhileClosedAreGoneAtTheNextOpen) {
    SimRig rig;
    rig.open();
    rig.write(Read(0x0000, 2));
    EXPECT_EQ(rig.cradle.FT_Close(rig.handle), ft::OK);
    rig.clock.advance(1.0);
    rig.open();
    EXPECT_EQ(rig.queued(), 0u);
}

}  // namespace
