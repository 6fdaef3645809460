// The cradle's line: echo, end-of-echo mark, answers, queue and reads (the timing of the line is
// in ByteStreamTest, the USB chip's in UsbChipTest).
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
