#include "testcycle/TestCycle.h"

#include "base/CaughtError.h"
#include "base/FormName.h"
#include "base/Panel.h"
#include "base/ScopedFlag.h"
#include "testcycle/CountdownStep.h"
#include "testcycle/PrepareStep.h"
#include "testcycle/ProgramStep.h"
#include "testcycle/Verdict.h"
#include "tracer/EnableButtons.h"
#include "tracer/Station.h"

#include <memory>
#include <random>

namespace {

const char* const kStartProcedure = "cmdTest";
const char* const kTickProcedure = "tmrTest";
const char* const kUnhandledError = "Unhandled Error in Test Routine";
const char* const kFail = "FAIL";

// The timer runs at 1050 ms (not 1000) throughout the cycle.
constexpr int kTickInterval = 1050;

constexpr std::int16_t kFirstStep = 1;
constexpr std::int16_t kProgramStep = 2;
constexpr std::int16_t kLastCountdownStep = 9;
constexpr std::int16_t kVerdictStep = 10;

std::function<double()> DefaultRandom() {
    auto generator = std::make_shared<std::mt19937>(std::random_device{}());
    return [generator] {
        std::uniform_real_distribution<double> pause(0.0, 1.0);
        return pause(*generator);
    };
}

}  // namespace

TestCycle::TestCycle(Station& station, std::function<double()> random)
    : station_(station),
      random_(random ? std::move(random) : DefaultRandom()),
      context_{station, [this] { FailTest(); }, [this] { return random_(); },
               [this] { endedInTick_ = true; }} {
    station_.panel.setTimerHandler([this] { Tick(); });
}

TestCycle::~TestCycle() { station_.panel.setTimerHandler({}); }

void TestCycle::StartClick() {
    if (tickRunning_) {
        // A tick is waiting: starting now would tangle the two; start once it has ended.
        startPending_ = true;
        return;
    }
    // A cycle-ended handler belongs to the cycle started just before it was installed; a new
    // start drops it.
    cycleEnded_ = nullptr;
    lastEnd_.reset();
    station_.transactions.BeginOperation();
    OperatorState& w = station_.operatorState;
    Panel& panel = station_.panel;
    try {
        w.ErrLine = 0;
        station_.link.NoDeviceMsgShown = false;
        station_.transactions.VT5Mode = false;
        w.TestStep = kFirstStep;
        panel.setTimerInterval(kTickInterval);
        panel.setTimerEnabled(true);
        panel.setText(TextBox::SN, "");
        panel.setText(TextBox::Status, "");
        panel.setText(TextBox::Result, "");
        panel.setResultColour(colours::kWhite);
        w.TestPassed = false;
    } catch (...) {
        station_.log.LogError(kFormName, kStartProcedure, w.ErrLine, CaughtErrorText());
    }
}

void TestCycle::Tick() {
    if (tickRunning_) return;  // the timer fired while a tick waits
    {
        ScopedFlag running(tickRunning_);
        endedInTick_.reset();
        RunTick();
    }
    if (endedInTick_) {
        const bool passed = *endedInTick_;
        endedInTick_.reset();
        ReportCycleEnd(passed);
    }
    if (startPending_) {
        startPending_ = false;
        StartClick();
    }
}

void TestCycle::RunTick() {
    OperatorState& w = station_.operatorState;
    Panel& panel = station_.panel;
    const TickActions begin{[&w, &panel] {
        w.ErrLine = 0;
        panel.setTimerInterval(kTickInterval);
        return TickFlow::Next;
    }};
    if (RunGuarded(begin) == TickFlow::EndTick) return;
    if (RunGuarded(StepActions(w.TestStep)) == TickFlow::EndTick) return;
    const TickActions advance{[&w] {
        w.TestStep = Add16(w.TestStep, 1);
        return TickFlow::Next;
    }};
    RunGuarded(advance);
}

TickActions TestCycle::StepActions(std::int16_t step) {
    if (step == kFirstStep) return PrepareTracerActions(context_);
    if (step == kProgramStep) return ProgramStepActions(context_);
    if (step > kProgramStep && step <= kLastCountdownStep) return CountdownActions(context_, step);
    if (step == kVerdictStep) return VerdictActions(context_);
    // No step of the cycle: stop and hand the window back.
    return {[this] {
        station_.panel.setTimerEnabled(false);
        EnableButtons(station_.panel, true);
        station_.panel.setFocus(Button::TestTracer);
        return TickFlow::Next;
    }};
}

TickFlow TestCycle::RunGuarded(const TickActions& actions) {
    for (const TickAction& action : actions) {
        try {
            if (action() == TickFlow::EndTick) return TickFlow::EndTick;
        } catch (...) {
            HandleUnexpected(CaughtErrorText());
        }
    }
    return TickFlow::Next;
}

void TestCycle::HandleUnexpected(const std::string& description) {
    OperatorState& w = station_.operatorState;
    Panel& panel = station_.panel;
    // Each part is done even when another fails: the handler must not end the tick.
    const std::function<void()> parts[] = {
        [&] { panel.setText(TextBox::Status, std::string(kUnhandledError) + kCrLf + description); },
        [&] { w.TestStep = 0; },
        [&] { panel.setTimerEnabled(false); },
        [&] { EnableButtons(panel, true); },
        [&] { station_.log.LogError(kFormName, kTickProcedure, w.ErrLine, description); },
    };
    for (const auto& part : parts) {
        try {
            part();
        } catch (...) {
            // What this part could not do is lost.
        }
    }
}

void TestCycle::FailTest() {
    Panel& panel = station_.panel;
    panel.setTimerEnabled(false);
    EnableButtons(panel, true);
    panel.setText(TextBox::Result, kFail);
    panel.setResultColour(colours::kRed);
    panel.setFocus(Button::TestTracer);
    if (tickRunning_) {
        endedInTick_ = false;
    } else {
        ReportCycleEnd(false);
    }
}

void TestCycle::ReportCycleEnd(bool passed) {
    lastEnd_ = passed;
    // A copy: the handler may remove itself while it runs.
    const std::function<void(bool)> handler = cycleEnded_;
    if (!handler) return;
    try {
        handler(passed);
    } catch (...) {
        station_.log.LogError(kFormName, kTickProcedure, station_.operatorState.ErrLine,
                              CaughtErrorText());
    }
}
