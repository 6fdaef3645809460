// A whole test cycle against a scripted cradle: for every frame the input says what comes back
// (what a tracer of the chosen scenario answers, silence, any data with a checksum that fits,
// any raw bytes, or the tracer's answer with one byte changed), and the cradle's fault knobs are
// armed at chosen frames. The operator's answers to the message boxes come from the input too.
//
// Input: scenario, four box answers, the wire script, then one answer rule per frame (the
// scenario's own answer once the input has ended).

#include "FuzzSupport.h"
#include "WireScript.h"
#include "sim/Scenarios.h"
#include "sim/SimTracer.h"
#include "support/SimStation.h"
#include "testcycle/TestCycle.h"
#include "tracer/Startup.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace {

const char* const kScenarios[] = {
    "healthy",      "reset",         "humidity",         "pressure",
    "ma-v-input",   "two-channel-temperature",          "corrupt-header-backup",
    "corrupt-header-no-backup",      "invalid-start-date", "erased",
    "old-firmware", "no-logging",    "too-many-readings", "needs-upgrade"};

// The command letters a tracer answers.
constexpr std::uint8_t kLetters[] = {'R', 'W', 'Z', 'Q', 'b'};

// A cycle ends within this much virtual time, whatever the tracer does.
constexpr double kLongestCycle = 120.0;

std::vector<std::uint8_t> WithSum(std::vector<std::uint8_t> data) {
    unsigned sum = 0;
    for (std::uint8_t b : data) sum = (sum + b) & 0xFFFFu;
    data.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    data.push_back(static_cast<std::uint8_t>(sum >> 8));
    return data;
}

// Answers of the scripted cradle, one rule per frame. A tracer of the scenario runs alongside
// and sees every frame, so that its own answers stay those of a tracer that got them all.
class ScriptedAnswers {
public:
    ScriptedAnswers(FuzzedDataProvider& in, SimTracer& model) : in_(in), model_(model) {}

    std::optional<SimAnswer> answer(const std::vector<std::uint8_t>& frame, double time) {
        std::optional<SimAnswer> own = model_.receiveFrame(frame, time);
        if (in_.remaining_bytes() == 0) return own;
        switch (in_.ConsumeIntegralInRange<int>(0, 4)) {
            case 0:
                return own;
            case 1:
                return std::nullopt;
            case 2: {
                const auto length = in_.ConsumeIntegralInRange<std::size_t>(0, 1100);
                std::vector<std::uint8_t> data = in_.ConsumeBytes<std::uint8_t>(length);
                data.resize(length, 0);
                return SimAnswer{WithSum(std::move(data)), SimTracer::ProcessingDelay, false};
            }
            case 3: {
                const auto length = in_.ConsumeIntegralInRange<std::size_t>(0, 40);
                return SimAnswer{in_.ConsumeBytes<std::uint8_t>(length), SimTracer::ProcessingDelay,
                                 false};
            }
            default: {
                const auto at = in_.ConsumeIntegral<std::uint16_t>();
                const auto change = in_.ConsumeIntegralInRange<std::uint8_t>(1, 255);
                if (own && !own->bytes.empty()) own->bytes[at % own->bytes.size()] ^= change;
                return own;
            }
        }
    }

private:
    FuzzedDataProvider& in_;
    SimTracer& model_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const char* scenario = kScenarios[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kScenarios) - 1)];
    SimStation sim(scenario);
    TestCycle cycle(sim.station, [] { return 0.5; });
    SimCradle modelCradle(sim.clock);
    LoadScenario(modelCradle, scenario, sim.localTime.now());

    for (int i = 0; i < 4; ++i) sim.panel.answers.push_back(in.ConsumeBool() ? MsgAnswer::Yes : MsgAnswer::No);
    FormLoad(sim.station);
    if (!sim.station.link.PortOpen[0]) return 0;

    const WireScript script(in, 4);
    script.install(sim.cradle, sim.clock);
    ScriptedAnswers answers(in, modelCradle.tracer());
    for (std::uint8_t letter : kLetters) {
        sim.cradle.tracer().overrideCommand(
            letter, [&answers](const std::vector<std::uint8_t>& frame, double time) {
                return answers.answer(frame, time);
            });
    }

    cycle.StartClick();
    const double end = sim.clock.now() + kLongestCycle;
    while (sim.panel.timerEnabled() && sim.clock.now() < end) sim.clock.advance(0.25);

    // Every cycle ends, and hands the window back.
    FUZZ_CHECK(!sim.panel.timerEnabled());
    FUZZ_CHECK(!cycle.tickRunning());
    FUZZ_CHECK(sim.panel.isEnabled(Button::IdentifyTracer) &&
               sim.panel.isEnabled(Button::TestTracer) && sim.panel.isEnabled(Button::Exit));
    FUZZ_CHECK(!sim.panel.busy);
    return 0;
}
