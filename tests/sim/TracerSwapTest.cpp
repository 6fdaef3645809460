// Taking a tracer out of the cradle and putting the next one in, as a technician at a production
// line does, and the tray of tracers a simulated line works through.
#include "SimRig.h"

#include "sim/SimTechnician.h"

using namespace frames;

namespace {

// The serial number a header read of the cradle answers with, or "" when nothing answers.
std::string SerialAnswered(SimRig& rig) {
    const Bytes answer = rig.transact(Read(36, 8));
    if (answer.size() != 10) return "";
    return std::string(answer.begin(), answer.begin() + 8);
}

TEST(TracerSwap, TheCradleIsEmptyBetweenOneTracerAndTheNext) {
    SimRig rig("healthy");
    rig.open();
    std::optional<SimTracer> next = ScenarioTracer("humidity", SimRig::kToday);
    ASSERT_TRUE(next);
    const double now = rig.clock.now();
    rig.cradle.takeTracerOutAt(now + 5.0);
    rig.cradle.putTracerInAt(now + 10.0, *next);

    EXPECT_EQ(SerialAnswered(rig), "VT300123");
    EXPECT_TRUE(rig.cradle.tracerPresent());
    rig.clock.advance(5.0);
    EXPECT_FALSE(rig.cradle.tracerPresent());
    // The empty cradle still echoes the frame and ends the echo, and nothing more comes.
    const Bytes frame = Read(36, 8);
    rig.purge();
    rig.write(frame);
    EXPECT_EQ(rig.collect(2.0), Concat(frame, {'H', 'V'}));
    rig.clock.advance(3.0);
    EXPECT_EQ(SerialAnswered(rig), "VT330301");
    EXPECT_TRUE(rig.cradle.tracerPresent());
}

TEST(TracerSwap, ATracerTakenOutBeforeItAnswersSendsNothing) {
    SimRig rig("healthy");
    rig.open();
    const Bytes frame = Read(0, 4);
    rig.write(frame);
    // The frame has passed (8 bytes) and the tracer's 40 ms have not: out it comes.
    rig.cradle.takeTracerOutAt(rig.clock.now() + 8 * SimRig::kByteTime + 0.020);
    EXPECT_EQ(rig.collect(1.0), Concat(frame, {'H', 'V'}));
}

TEST(TracerSwap, EveryTracerOfATrayIsAnother) {
    const auto tray = ScenarioTray({"healthy", "healthy", "humidity", "healthy"}, SimRig::kToday);
    ASSERT_TRUE(tray);
    std::vector<std::string> serials;
    for (const SimTracer& t : *tray) serials.push_back(SimSerialNumber(t));
    EXPECT_EQ(serials, (std::vector<std::string>{"VT300123", "VT300124", "VT330301", "VT300125"}));
    // The backup holds the tracer's own serial number, so a restore does not change it.
    const SimTracer& second = (*tray)[1];
    ASSERT_TRUE(second.hasBackup());
    EXPECT_EQ(std::string(second.backup()->begin() + 36, second.backup()->begin() + 44), "VT300124");

    EXPECT_FALSE(ScenarioTray({"healthy", "empty-cradle"}, SimRig::kToday));
    EXPECT_FALSE(ScenarioTray({"no-such-scenario"}, SimRig::kToday));
}

TEST(TracerSwap, TheTechnicianSwapsAMomentAfterEachResult) {
    SimRig rig("healthy");
    rig.open();
    SimTechnician technician(rig.cradle, *ScenarioTray({"humidity"}, SimRig::kToday));
    EXPECT_TRUE(technician.resultSeen(rig.clock.now()));
    EXPECT_EQ(technician.left(), 0u);

    rig.clock.advance(SimTechnician::kTakeOutAfter - 0.1);
    EXPECT_TRUE(rig.cradle.tracerPresent());
    rig.clock.advance(0.2);
    EXPECT_FALSE(rig.cradle.tracerPresent());
    rig.clock.advance(SimTechnician::kPutInAfter);
    EXPECT_EQ(SerialAnswered(rig), "VT330301");

    // The tray is empty: the last tracer comes out and the cradle stays empty.
    EXPECT_FALSE(technician.resultSeen(rig.clock.now()));
    rig.clock.advance(60.0);
    EXPECT_FALSE(rig.cradle.tracerPresent());
}

}  // namespace
