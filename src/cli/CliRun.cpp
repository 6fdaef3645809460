#include "cli/CliRun.h"

#include "base/Delay.h"
#include "base/SteadyClock.h"
#include "cli/BatchOutput.h"
#include "cli/ConsolePanel.h"
#include "control/Controller.h"
#include "control/FrontEndListeners.h"
#include "platform/Console.h"
#include "tracer/Station.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 1;
constexpr int kExitNoInterface = 3;
constexpr int kExitInterfaceInUse = 4;
constexpr int kExitInterrupted = 130;

// How close to its due time a tick may come; real waits are not finer than this.
constexpr double kTickSlack = 0.001;
// Real-time waits sleep in slices this long, so that Ctrl-C is answered at once.
constexpr auto kSleepSlice = std::chrono::milliseconds(50);

int ExitStatusOf(Outcome outcome) {
    switch (outcome) {
        case Outcome::Succeeded:
        case Outcome::Passed: return kExitSuccess;
        case Outcome::NoInterface: return kExitNoInterface;
        case Outcome::InterfaceInUse: return kExitInterfaceInUse;
        case Outcome::Interrupted: return kExitInterrupted;
        case Outcome::Failed:
        case Outcome::Aborted:
        case Outcome::Cancelled: break;
    }
    return kExitFailed;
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

// Ctrl-C: the operation has ended through its own exits; the port is closed.
int EndInterrupted(Controller& controller, ConsolePanel& panel) {
    controller.cancel();
    controller.unload();
    panel.printNote("interrupted", "Operation interrupted; the port is closed.");
    panel.printEnd(kExitInterrupted);
    return kExitInterrupted;
}

int Finish(ConsolePanel& panel, Outcome outcome) {
    const int status = ExitStatusOf(outcome);
    panel.printResult(VerdictWord(outcome), IsGoodOutcome(outcome) ? colours::Green : colours::Red,
                      OutcomeName(outcome));
    panel.printEnd(status);
    return status;
}

Outcome LastOutcome(const Controller& controller) {
    const auto& report = controller.lastReport();
    return report ? report->outcome : Outcome::Aborted;
}

// Runs a test cycle, or an upgrade as an operator does: Identify first; the upgrade is offered
// only after an Identify that enables it. Returns the outcome when the upgrade was not started
// (Failed; nothing when the tracer is `lastSerial`, the one before in a batch); else nothing,
// and the controller's last report tells how it went.
std::optional<Outcome> RunOnce(const CliRequest& request, Controller& controller,
                               ConsolePanel& panel, Clock& clock, const std::string& lastSerial) {
    if (request.command == "test") {
        controller.click(Button::Test);
        DriveTimer(controller, panel, clock);
        return std::nullopt;
    }
    controller.click(Button::Stop);
    if (controller.cancelled()) return std::nullopt;
    const auto& identified = controller.lastReport();
    if (!lastSerial.empty() && identified && identified->serialNumber == lastSerial) {
        return std::nullopt;
    }
    if (!IsGoodOutcome(LastOutcome(controller)) ||
        !controller.isEnabled(Button::UpgradeFirmware)) {
        return Outcome::Failed;
    }
    controller.click(Button::UpgradeFirmware);
    DriveTimer(controller, panel, clock);
    return std::nullopt;
}

// test --repeat, upgrade FILE --repeat: one tracer after another until Ctrl-C, then the summary.
int RunRepeated(const CliRequest& request, Controller& controller, ConsolePanel& panel,
                Clock& clock, const std::function<bool()>& afterUnit) {
    BatchOutput output(panel, afterUnit);
    const BatchSummary summary = RunBatch(
        controller,
        [&](const std::string& lastSerial) -> std::optional<Outcome> {
            const std::optional<Outcome> refused =
                RunOnce(request, controller, panel, clock, lastSerial);
            if (controller.cancelled()) return Outcome::Interrupted;
            if (refused) return refused;
            const auto& report = controller.lastReport();
            // The tracer just done, put back: it is not upgraded again, nor counted.
            if (request.command == "upgrade" && report &&
                report->operation != Operation::Upgrade) {
                return std::nullopt;
            }
            return LastOutcome(controller);
        },
        output);
    controller.unload();
    output.printSummary(summary);
    const int status = summary.interrupted ? kExitInterrupted
                       : summary.failed > 0 ? kExitFailed
                                            : kExitSuccess;
    panel.printEnd(status);
    return status;
}

}  // namespace

int RunCliOperation(const CliRequest& request, ConsolePanel& panel, Clock& clock,
                    SteadyClock& realClock, LocalTime& localTime, FtdiDriver& driver,
                    const StationFolders& folders, std::uint16_t productIdBase,
                    const std::function<bool()>& afterUnit) {
    panel.useClock(clock);
    InstallInterruptHandler();
    realClock.setPumpHook(&SleepUnlessInterrupted);

    Controller controller(ControllerServices{clock, panel, localTime, driver, folders,
                                             productIdBase, {}, &InterruptRequested});
    FrontEndListeners listeners(controller);
    if (request.command == "upgrade") listeners.holdIdentifyForUpgrade();
    controller.station().log.setOpenForms({});
    controller.station().transactions.setPacing(request.pacing);
    controller.station().SystemDecimalSeparator = request.decimalSeparator;
    // A question interrupted while it waited for its answer ends the operation as Ctrl-C does.
    panel.setInterruptHandler([&controller] { controller.cancel(); });
    struct HandlerRemover {
        ConsolePanel& panel;
        ~HandlerRemover() { panel.setInterruptHandler({}); }
    } removeHandler{panel};

    controller.load();
    if (controller.cancelled()) return EndInterrupted(controller, panel);
    const Outcome startup = LastOutcome(controller);
    if (startup != Outcome::Succeeded) {
        const int status = ExitStatusOf(startup);
        panel.printEnd(status);
        return status;
    }

    if (request.repeat) return RunRepeated(request, controller, panel, clock, afterUnit);
    if (request.command == "identify") {
        controller.click(Button::Stop);
    } else if (request.command == "restore") {
        controller.click(Button::RestoreComm);
    } else if (request.command == "test" || request.command == "upgrade") {
        const std::optional<Outcome> refused = RunOnce(request, controller, panel, clock, "");
        if (controller.cancelled()) return EndInterrupted(controller, panel);
        if (refused) return Finish(panel, *refused);
    }
    if (controller.cancelled()) return EndInterrupted(controller, panel);
    return Finish(panel, LastOutcome(controller));
}
