#include "CycleRig.h"
#include "testcycle/Programming.h"
#include "testcycle/WholeSeconds.h"
#include "tracer/HeaderRead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The healthy tracer read once, its settings loaded for programming a test run that starts
// `startAfter` seconds from now, at a moment 0.4 s into a second.
struct ProgramRig : CycleRig {
    explicit ProgramRig(std::int64_t startAfter = 2) {
        clock.advance(0.4);
        EXPECT_EQ(ReadTracerHeader(station), 0);
        LoadProgramInfo(station);
        station.ProgramInfo.StartTime = LocalDateInWholeSeconds(localTime, startAfter);
        station.ProgramInfo.TracerLabel = "IMALIVE ";
        station.ProgramInfo.SampleInterval = 2;
        cradle.clearRecord();
    }

    std::vector<SimCradle::WireWrite> programFrames() const { return frames(frames::IsProgramFrame); }
};

Bytes DateBytes(double date) {
    Bytes bytes(8);
    std::memcpy(bytes.data(), &date, 8);
    return bytes;
}

TEST(Programming, FrameCarriesTheRunSettings) {
    struct Case {
        const char* name;
        bool singleByteCodePage;
        Bytes label;
    };
    const Case cases[] = {
        {"one-byte text", true, {'I', 'M', 'A', 'L', 'I', 'V', 'E', ' '}},
        {"two-byte text", false, {'I', 0x80, 'M', 0x80, 'A', 0x80, 'L', 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRig rig;
        rig.station.SingleByteCodePage = c.singleByteCodePage;
        const double start = rig.station.ProgramInfo.StartTime;
        EXPECT_EQ(rig.station.ProgramInfo.SerialNumber, rig.info().SerialNumber);

        EXPECT_EQ(ProgramTracer(rig.station), 0);

        const auto sent = rig.programFrames();
        ASSERT_EQ(sent.size(), 1u);
        const Bytes& f = sent[0].bytes;
        EXPECT_EQ(Bytes(f.begin(), f.begin() + 8),
                  (Bytes{0xFF, 0x21, 0x57, 0x1D, 0x00, 0x00, 0x00, 0x00}));
        EXPECT_EQ(Bytes(f.begin() + 8, f.begin() + 14), (Bytes{2, 0, 0, 2, 0, 0}));
        EXPECT_EQ(Bytes(f.begin() + 14, f.begin() + 22), DateBytes(start));
        EXPECT_EQ(Bytes(f.begin() + 22, f.end()), c.label);
    }
}

TEST(Programming, TheNextHeaderReadReturnsTheProgrammedFields) {
    ProgramRig rig;
    const double start = rig.station.ProgramInfo.StartTime;
    ASSERT_EQ(ProgramTracer(rig.station), 0);
    ASSERT_EQ(ReadTracerHeader(rig.station), 0);
    EXPECT_EQ(rig.info().StartDelay, 2);
    EXPECT_EQ(rig.info().SampleInterval, 2);
    EXPECT_EQ(rig.info().StatusByte, 0);
    EXPECT_EQ(rig.info().StartTime, start);
    EXPECT_EQ(rig.info().TracerLabel, "IMALIVE ");
    EXPECT_EQ(rig.info().ReadingCount, 0);
}

TEST(Programming, StartDelayInWholeSeconds) {
    struct Case {
        std::int64_t startAfter;
        std::int16_t status;
        std::uint8_t delayByte;  // byte 8 when sent
    };
    // 0.4 s into the second: a start at the current second is already due.
    for (const Case c : {Case{2, 0, 2}, Case{1, 0, 1}, Case{0, 1, 0}, Case{-1, 1, 0}}) {
        SCOPED_TRACE(c.startAfter);
        ProgramRig rig(c.startAfter);
        EXPECT_EQ(ProgramVT3Tracer(rig.station), c.status);
        const auto sent = rig.programFrames();
        ASSERT_EQ(sent.size(), c.status == 0 ? 1u : 0u);
        if (c.status == 0) {
            EXPECT_EQ(sent[0].bytes[8], c.delayByte);
        }
    }
}

TEST(Programming, OneRetryAfterASecond) {
    struct Case {
        const char* name;
        std::function<void(SimCradle&)> arm;
        std::int16_t status;
        std::size_t frames;
    };
    const Case cases[] = {
        {"acknowledged at once", [](SimCradle&) {}, 0, 1},
        {"silent once", [](SimCradle& c) { c.dropAnswers(1); }, 0, 2},
        {"wrong acknowledgement once", [](SimCradle& c) { c.garbleAnswers(1); }, 0, 2},
        {"silent twice", [](SimCradle& c) { c.dropAnswers(2); }, 1, 2},
        {"wrong acknowledgement twice", [](SimCradle& c) { c.garbleAnswers(2); }, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRig rig;
        c.arm(rig.cradle);
        EXPECT_EQ(ProgramVT3Tracer(rig.station), c.status);
        const auto sent = rig.programFrames();
        ASSERT_EQ(sent.size(), c.frames);
        if (c.frames == 2) {
            EXPECT_EQ(sent[1].bytes, sent[0].bytes) << "the same frame again";
            EXPECT_GE(sent[1].time - sent[0].time, 1.0);
        }
    }
}

TEST(Programming, OnlyTheVantoTypeIsProgrammed) {
    ProgramRig rig;
    rig.station.header.TracerType = 0;
    EXPECT_EQ(ProgramTracer(rig.station), 0);
    EXPECT_TRUE(rig.cradle.writes().empty());
}

}  // namespace

namespace {

struct UnexpectedFault {};

// An unexpected failure ends the routine with the status it had reached: not acknowledged.
TEST(Programming, AnUnexpectedErrorEndsTheRoutineWithStatusOne) {
    ProgramRig rig;
    rig.cradle.beforeWrite = [](const Bytes& bytes) {
        if (frames::IsProgramFrame(bytes)) throw UnexpectedFault{};
    };
    std::int16_t status = -1;
    EXPECT_NO_THROW(status = ProgramVT3Tracer(rig.station));
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(rig.programFrames().empty());
}

}  // namespace
