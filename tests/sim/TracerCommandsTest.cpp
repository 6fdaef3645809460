// The tracer's answers to the frame tables: read, write, RAM write, backup, leads, answer faults.
#include "SimRig.h"

using namespace frames;

namespace {

Bytes Ack(std::uint16_t sum) {
    return {static_cast<std::uint8_t>(sum & 0xFF), static_cast<std::uint8_t>(sum >> 8)};
}

TEST(TracerCommands, HeaderReadAnswersAll290BytesWithTheirSum) {
    SimRig rig;
    rig.open();
    const Bytes answer = rig.transact(Read(0x0000, 290));
    EXPECT_EQ(answer, WithSum(rig.tracer().header()));
    EXPECT_EQ(answer[0], 'P');
    EXPECT_EQ(Bytes(answer.begin() + 36, answer.begin() + 44), Bytes({'V', 'T', '3', '0', '0', '1', '2', '3'}));
}

TEST(TracerCommands, WriteStoresAndAcknowledgesThePayloadSum) {
    SimRig rig;
    rig.open();
    const Bytes date = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x40};
    EXPECT_EQ(rig.transact(Write(28, date)), Ack(Sum(date)));
    EXPECT_EQ(Bytes(rig.tracer().memory().begin() + 28, rig.tracer().memory().begin() + 36), date);

    // The counter write acknowledges 00 00; so does a frame without payload.
    EXPECT_EQ(rig.transact(Write(1, {0, 0, 0})), Ack(0));
    EXPECT_EQ(rig.tracer().wakeCount(), 0u);
    EXPECT_EQ(rig.transact(Write(0x1000, {})), Ack(0));
}

TEST(TracerCommands, ReadAnswersAreSummedModulo65536) {
    SimRig rig;
    rig.open();
    std::fill(rig.tracer().memory().begin() + 0x2000, rig.tracer().memory().begin() + 0x2000 + 300, 0xFF);
    const Bytes answer = rig.transact(Read(0x2000, 300));
    ASSERT_EQ(answer.size(), 302u);
    EXPECT_EQ(answer[300], 0xD4);
    EXPECT_EQ(answer[301], 0x2A);
}

TEST(TracerCommands, RamWriteIsAcknowledgedWithZeros) {
    SimRig rig;
    rig.open();
    EXPECT_EQ(rig.transact({0xFF, 0x21, 'Z', 0x04, 0x00}), Ack(0));
}

TEST(TracerCommands, BackupMarkerMakeAndRestore) {
    SimRig rig("corrupt-header-no-backup");
    rig.open();
    EXPECT_EQ(rig.transact(Read(0x0208, 2)), WithSum({0xFF, 0xFF}));
    // Restore without a backup: answered all the same, nothing changes.
    const Bytes before = rig.tracer().header();
    EXPECT_EQ(rig.transact(Backup('r'), 2.5).size(), 2u);
    EXPECT_EQ(rig.tracer().header(), before);

    // Make: about two seconds of work, then two bytes; the marker reads "V3".
    rig.purge();
    rig.write(Backup('b'));
    rig.clock.advance(0.03);
    rig.purge();
    EXPECT_TRUE(rig.collect(1.9).empty());
    EXPECT_EQ(rig.collect(0.5).size(), 2u);
    EXPECT_EQ(rig.transact(Read(0x0208, 2)), WithSum({'V', '3'}));
    ASSERT_TRUE(rig.tracer().hasBackup());

    // Restore puts the backed-up header back over a changed one.
    const Bytes saved = rig.tracer().header();
    rig.transact(Write(36, {'X', 'X'}));
    EXPECT_EQ(rig.transact(Backup('r'), 2.5).size(), 2u);
    EXPECT_EQ(rig.tracer().header(), saved);
}

TEST(TracerCommands, RestoreFromTheScenarioBackupMendsTheSerialNumber) {
    SimRig rig("corrupt-header-backup");
    rig.open();
    EXPECT_EQ(rig.transact(Read(0x0208, 2)), WithSum({'V', '3'}));
    EXPECT_EQ(rig.tracer().memory()[36 + 4], ' ');
    EXPECT_EQ(rig.transact(Backup('r'), 2.5).size(), 2u);
    EXPECT_EQ(Bytes(rig.tracer().memory().begin() + 36, rig.tracer().memory().begin() + 44),
              Bytes({'V', 'T', '3', '0', '0', '3', '1', '1'}));
}

TEST(TracerCommands, BackupCommandNeedsRevisionPOrTheAlternativeLead) {
    struct Case {
        const char* scenario;
        std::uint8_t lead;
        bool answered;
    };
    for (const Case& c : {Case{"old-firmware", Normal, false}, Case{"healthy", Normal, true},
                          Case{"needs-upgrade", kAlt, true}}) {
        SCOPED_TRACE(c.scenario);
        SimRig rig(c.scenario);
        rig.open();
        EXPECT_EQ(rig.transact(Backup('b', c.lead), 3.0).size(), c.answered ? 2u : 0u);
    }
    // The alternative-lead tracer writes its own marker.
    SimRig vt5("needs-upgrade");
    vt5.open();
    EXPECT_EQ(vt5.transact(Read(0x0208, 2, kAlt)), WithSum({'V', '5'}));
}

TEST(TracerCommands, RefusedBackupGetsNoAnswerAndChangesNothing) {
    SimRig rig("corrupt-header-no-backup");
    rig.open();
    rig.tracer().refuseBackup(1);
    EXPECT_TRUE(rig.transact(Backup('b'), 3.0).empty());
    EXPECT_FALSE(rig.tracer().hasBackup());
    EXPECT_EQ(rig.transact(Backup('b'), 3.0).size(), 2u);
    EXPECT_TRUE(rig.tracer().hasBackup());
}

TEST(TracerCommands, LeadHandlingByTracerKind) {
    struct Case {
        const char* scenario;
        std::uint8_t lead;
        enum { Header, Marker, Silent, Vt4 } expect;
    };
    const Case cases[] = {
        {"healthy", Normal, Case::Header},       {"healthy", kAlt, Case::Header},
        {"needs-upgrade", Normal, Case::Marker}, {"needs-upgrade", kAlt, Case::Header},
        {"alt-lead-only", Normal, Case::Silent}, {"alt-lead-only", kAlt, Case::Header},
        {"sibling-vt4", Normal, Case::Vt4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scenario) + (c.lead == kAlt ? " alt" : " normal"));
        SimRig rig(c.scenario);
        rig.open();
        const Bytes answer = rig.transact(Read(0x0000, 290, c.lead));
        switch (c.expect) {
        case Case::Header: EXPECT_EQ(answer, WithSum(rig.tracer().header())); break;
        case Case::Marker: EXPECT_EQ(answer, Bytes({'V', 'T', '5'})); break;
        case Case::Silent: EXPECT_TRUE(answer.empty()); break;
        case Case::Vt4:
            ASSERT_GE(answer.size(), 3u);
            EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 3), Bytes({'V', 'T', '4'}));
            EXPECT_NE(answer.size(), 292u);
            break;
        }
    }
}

TEST(TracerCommands, CradleFaultKnobsApplyToTheNextAnswersOnly) {
    SimRig rig;
    rig.open();
    const Bytes header = rig.tracer().header();
    const Bytes good = WithSum(Bytes(header.begin(), header.begin() + 6));
    const Bytes frame = Read(0, 6);

    rig.cradle.dropAnswers(2);
    EXPECT_TRUE(rig.transact(frame).empty());
    EXPECT_TRUE(rig.transact(frame).empty());
    EXPECT_EQ(rig.transact(frame), good);

    rig.cradle.garbleAnswers(1);
    Bytes garbled = rig.transact(frame);
    ASSERT_EQ(garbled.size(), good.size());
    EXPECT_EQ(Bytes(garbled.begin(), garbled.end() - 1), Bytes(good.begin(), good.end() - 1));
    EXPECT_NE(garbled.back(), good.back());
    EXPECT_EQ(rig.transact(frame), good);

    rig.cradle.truncateAnswers(1, 3);
    EXPECT_EQ(rig.transact(frame), Bytes(good.begin(), good.end() - 3));
    EXPECT_EQ(rig.transact(frame), good);

    // A delayed answer is not there within the usual second but comes later.
    rig.cradle.delayAnswers(1, 1.5);
    EXPECT_TRUE(rig.transact(frame, 1.0).empty());
    EXPECT_EQ(rig.collect(1.0), good);
    EXPECT_EQ(rig.transact(frame), good);
}

TEST(TracerCommands, KnobsArmedTogetherEachCoverTheNextAnswers) {
    SimRig rig;
    rig.open();
    const Bytes header = rig.tracer().header();
    const Bytes good = WithSum(Bytes(header.begin(), header.begin() + 6));
    const Bytes frame = Read(0, 6);

    // The dropped answer is also the one the garble knob was armed for.
    rig.cradle.dropAnswers(1);
    rig.cradle.garbleAnswers(1);
    EXPECT_TRUE(rig.transact(frame).empty());
    EXPECT_EQ(rig.transact(frame), good);

    // Two short answers, the first of them lost as well.
    rig.cradle.truncateAnswers(2, 2);
    rig.cradle.dropAnswers(1);
    EXPECT_TRUE(rig.transact(frame).empty());
    EXPECT_EQ(rig.transact(frame), Bytes(good.begin(), good.end() - 2));
    EXPECT_EQ(rig.transact(frame), good);
}

TEST(TracerCommands, AddressesAtTheTopOfMemoryWrapToTheBottom) {
    SimRig rig("needs-upgrade");
    rig.open();
    auto& memory = rig.tracer().memory();
    memory[0xFFFE] = 0x11;
    memory[0xFFFF] = 0x22;
    EXPECT_EQ(rig.transact(Read(0xFFFE, 4, kAlt)), WithSum({0x11, 0x22, memory[0], memory[1]}));

    const Bytes data = {1, 2, 3, 4};
    EXPECT_EQ(rig.transact(Write(0xFFFF, data, kAlt)), Ack(Sum(data)));
    EXPECT_EQ(Bytes({memory[0xFFFF], memory[0], memory[1], memory[2]}), data);

    // A firmware block that runs past 0xFFFF, and its read-back. The block frame takes longer
    // than 0.03 s to go out, so its echo is taken up to the end-of-echo mark.
    EXPECT_EQ(rig.transact(LoadMode(0x00)), Ack(0));
    Bytes block(64);
    for (int i = 0; i < 64; ++i) block[i] = static_cast<std::uint8_t>(0x80 + i);
    const Bytes blockFrame = Write(0xFFE0, block, kAlt);
    rig.purge();
    rig.write(blockFrame);
    EXPECT_EQ(rig.collect(1.0), Concat(Concat(blockFrame, {'H', 'V'}), Ack(Sum(block))));
    EXPECT_EQ(rig.transact(Read(0xFFE0, 64, kAlt)), WithSum(block));
    EXPECT_EQ(rig.tracer().firmware()[0x001F], block[63]);
}

TEST(TracerCommands, UnansweredFramesDoNotUseUpAFaultKnob) {
    SimRig rig("alt-lead-only");
    rig.open();
    rig.cradle.dropAnswers(1);
    EXPECT_TRUE(rig.transact(Read(0, 2, Normal)).empty());  // silent anyway
    EXPECT_TRUE(rig.transact(Read(0, 2, kAlt)).empty());     // the dropped one
    EXPECT_EQ(rig.transact(Read(0, 2, kAlt)).size(), 4u);
}

TEST(TracerCommands, ACommandLetterCanBeGivenItsOwnHandling) {
    SimRig rig;
    rig.open();
    rig.tracer().overrideCommand('R', [](const Bytes&, double) {
        return std::optional<SimAnswer>(SimAnswer{{1, 2, 3}, 0.040, false});
    });
    EXPECT_EQ(rig.transact(Read(0, 2)), Bytes({1, 2, 3}));
    EXPECT_TRUE(rig.transact({0xFF, 0x21, 'x', 0x05, 0, 0}).empty());  // unknown letter: silence
}

}  // namespace
