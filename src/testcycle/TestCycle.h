#pragma once

#include "testcycle/TickActions.h"

#include <functional>
#include <optional>
#include <string>

// The line that closes the status of a test cycle that gave up, after the line that says why.
inline constexpr const char* kAbortingTest = "Aborting Test.";

struct Station;

// The timer-driven test of a tracer: the Click handler of cmdTest arms the timer, each tick
// performs one step of TestStep (find and prepare, program, count down, read back and verdict).
// The cycle installs Tick as the panel's timer handler and removes it when destroyed.
class TestCycle {
public:
    // `random` gives the pause after programming: uniform in [0, 1) seconds. Without one, a
    // generator seeded from the system's random source is used.
    explicit TestCycle(Station& station, std::function<double()> random = {});
    ~TestCycle();

    TestCycle(const TestCycle&) = delete;
    TestCycle& operator=(const TestCycle&) = delete;

    // Click handler of cmdTest ("Test Tracer"); also started by the firmware upgrade. A click
    // that arrives while a tick waits is carried out as soon as that tick has ended.
    void StartClick();
    // Timer event of tmrTest. A tick that arrives while another is still waiting is ignored.
    void Tick();
    // The common ending of a failed cycle.
    void FailTest();

    bool tickRunning() const { return tickRunning_; }
    // How the cycle started last ended: PASS (true), through FailTest (false), or not yet or
    // otherwise (stopped by an unexpected failure or by an abort of its first step).
    std::optional<bool> lastEnd() const { return lastEnd_; }

    // Called when the cycle started last ends with PASS (true) or through FailTest (false), after
    // the tick that ended it; the next start removes it. The firmware upgrade installs it right
    // after starting the test run that follows a load, to report how the tracer tested.
    void setCycleEndedHandler(std::function<void(bool passed)> handler) {
        cycleEnded_ = std::move(handler);
    }

private:
    // Runs the actions in order; an action that throws goes to the failure handler and the
    // next action runs. EndTick when an action ended the tick.
    TickFlow RunGuarded(const TickActions& actions);
    // The failure handler of a tick.
    void HandleUnexpected(const std::string& description);
    TickActions StepActions(std::int16_t step);
    void RunTick();
    void ReportCycleEnd(bool passed);

    Station& station_;
    std::function<double()> random_;
    CycleContext context_;
    bool tickRunning_ = false;
    bool startPending_ = false;
    std::optional<bool> endedInTick_;
    std::optional<bool> lastEnd_;
    std::function<void(bool passed)> cycleEnded_;
};
