#include "cli/CliRun.h"

#include "base/Delay.h"
#include "base/SteadyClock.h"
#include "cli/BatchOutput.h"
#include "cli/ConsolePanel.h"
#include "cli/ExitStatus.h"
#include "control/Controller.h"
#include "control/FrontEndListeners.h"
#include "control/UnattendedRun.h"
#include "platform/Console.h"
#include "platform/SerialPortCheck.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

using exit_status::kFailed;
using exit_status::kInterfaceInUse;
using exit_status::kInterrupted;
using exit_status::kNoInterface;
using exit_status::kSuccess;

// How close to its due time a tick may come; real waits are not finer than this.
constexpr double kTickSlack = 0.001;
// Real-time waits sleep in slices this long, so that Ctrl-C is answered at once.
constexpr auto kSleepSlice = std::chrono::milliseconds(50);

int ExitStatusOf(Outcome outcome) {
    switch (outcome) {
        case Outcome::Succeeded:
        case Outcome::Passed: return kSuccess;
        case Outcome::NoInterface: return kNoInterface;
        case Outcome::InterfaceInUse: return kInterfaceInUse;
        case Outcome::Interrupted: return kInterrupted;
        case Outcome::Failed:
        case Outcome::Aborted:
        case Outcome::Cancelled: break;
    }
    return kFailed;
}

// Sleeps up to maxSeconds in short slices, returning early once Ctrl-C was pressed.
void SleepUnlessInterrupted(double maxSeconds) {
    using std::chrono::steady_clock;
    const auto end = steady_clock::now() + std::chrono::duration_cast<steady_clock::duration>(
                                               std::chrono::duration<double>(maxSeconds));
    while (!InterruptRequested()) {
        const auto now = steady_clock::now();
        if (now >= end) return;
        const steady_clock::duration left = end - now;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(left, kSleepSlice));
    }
}

// The command line's event loop: while the operation runs on the test timer, each tick when it
// falls due on the clock.
void DriveTimer(Controller& controller, ConsolePanel& panel, Clock& clock) {
    PolledTimerSource& timer = panel.timerSource();
    while (controller.busy() && !controller.cancelled() && timer.armed()) {
        const double wait = timer.wakeUp() - clock.now();
        if (wait > kTickSlack) Delay(clock, static_cast<float>(wait));
        if (controller.cancelled()) return;
        timer.fireIfDue(kTickSlack);
    }
}

// Whether the operation reported last was an upgrade whose firmware load began but did not
// complete: the tracer may then hold part of the new firmware, or wait in its loader.
bool LoadCutShort(const Controller& controller) {
    const std::optional<OperationReport>& report = controller.lastReport();
    return report && report->operation == Operation::Upgrade && report->blocksTotal &&
           !report->testRunSeconds;
}

void NoteLoadCutShort(const Controller& controller, ConsolePanel& panel) {
    if (!LoadCutShort(controller)) return;
    panel.printNote("upgrade-incomplete",
                    "The firmware load did not complete: the tracer may need the upgrade run "
                    "again.");
}

// Ctrl-C: the operation has ended through its own exits; the port is closed.
int EndInterrupted(Controller& controller, ConsolePanel& panel) {
    controller.cancel();
    controller.unload();
    panel.printNote("interrupted", "Operation interrupted; the port is closed.");
    NoteLoadCutShort(controller, panel);
    panel.printEnd(kInterrupted);
    return kInterrupted;
}

int Finish(ConsolePanel& panel, Outcome outcome) {
    const int status = ExitStatusOf(outcome);
    panel.printResult(VerdictWord(outcome), IsGoodOutcome(outcome) ? colours::kGreen : colours::kRed,
                      OutcomeName(outcome));
    panel.printEnd(status);
    return status;
}

// test --repeat, upgrade FILE --repeat: one tracer after another until Ctrl-C, then the summary.
int RunRepeated(Operation operation, Controller& controller, ConsolePanel& panel,
                const TimerRun& runTimer, const std::function<bool()>& afterUnit) {
    BatchOutput output(panel, afterUnit);
    const BatchSummary summary = RunBatch(controller, operation, runTimer, output);
    controller.unload();
    output.printSummary(summary);
    if (summary.interrupted) NoteLoadCutShort(controller, panel);
    const int status = summary.interrupted ? kInterrupted
                       : summary.failed > 0 ? kFailed
                                            : kSuccess;
    panel.printEnd(status);
    return status;
}

// A port named by the user that gave no interface: the cause, after the status line that says no
// interface was found.
void NameThePortsProblem(const std::string& port, ConsolePanel& panel) {
    if (port.empty()) return;
    const std::string problem = SerialPortProblem(port);
    if (problem.empty()) return;
    const std::string cause = "The port " + port + " " + problem;
    // The status may already say it, with what to do.
    if (panel.text(TextBox::Status).find(cause) != std::string::npos) return;
    panel.printNote("port", cause + ".");
}

}  // namespace

int RunCliOperation(const CliRequest& request, ConsolePanel& panel, Clock& clock,
                    SteadyClock& realClock, LocalTime& localTime, FtdiDriver& driver,
                    const StationFolders& folders, std::uint16_t productIdBase,
                    const std::function<bool()>& afterUnit) {
    panel.useClock(clock);
    InstallInterruptHandler();
    realClock.setPumpHook(&SleepUnlessInterrupted);

    ControllerServices services{clock, panel, localTime, driver, folders, productIdBase, {},
                                &InterruptRequested};
    services.pacing = request.pacing;
    services.decimalSeparator = request.decimalSeparator;
    services.windowOpen = false;
    Controller controller(services);
    FrontEndListeners listeners(controller,
                                request.scenario ? FrontEndListeners::Tracer::Simulated
                                                 : FrontEndListeners::Tracer::Real,
                                request.recordsDb.value_or(std::string()));
    if (request.operation == Operation::Upgrade) listeners.holdIdentifyForUpgrade();
    // A question interrupted while it waited for its answer ends the operation as Ctrl-C does.
    panel.setInterruptHandler([&controller] { controller.cancel(); });
    struct HandlerRemover {
        ConsolePanel& panel;
        ~HandlerRemover() { panel.setInterruptHandler({}); }
    } removeHandler{panel};

    const TimerRun runTimer = [&] { DriveTimer(controller, panel, clock); };
    const std::optional<Outcome> startup =
        RunUnattended(controller, Operation::Startup, runTimer);
    if (controller.cancelled()) return EndInterrupted(controller, panel);
    if (startup != Outcome::Succeeded) {
        if (startup == Outcome::NoInterface) NameThePortsProblem(request.namedPort, panel);
        const int status = ExitStatusOf(startup.value_or(Outcome::Aborted));
        panel.printEnd(status);
        return status;
    }

    if (!request.operation) return Finish(panel, *startup);
    if (request.repeat) {
        return RunRepeated(*request.operation, controller, panel, runTimer, afterUnit);
    }
    const std::optional<Outcome> outcome = RunUnattended(controller, *request.operation, runTimer);
    if (controller.cancelled()) return EndInterrupted(controller, panel);
    return Finish(panel, outcome.value_or(Outcome::Aborted));
}
