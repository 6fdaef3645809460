#include "cli/CliRun.h"

#include "base/Delay.h"
#include "base/SteadyClock.h"
#include "cli/ConsolePanel.h"
#include "cli/Interrupt.h"
#include "firmware/FirmwareUpgrade.h"
#include "testcycle/TestCycle.h"
#include "tracer/Identify.h"
#include "tracer/Startup.h"
#include "tracer/Station.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitFailed = 1;
constexpr int ExitNoInterface = 3;
constexpr int ExitInUse = 4;
constexpr int ExitInterrupted = 130;

// The result reported when an upgrade ends before its test run (no upgrade offered, file
// refused, backup failed, load failed).
const char* const NotUpgraded = "FAIL";

bool EndedWell(const ConsolePanel& panel) {
    const std::string result = panel.text(TextBox::Result);
    return result == "SUCCESS" || result == "PASS";
}

// Closes the port and ends the program; nothing is left half-written because every file the
// program writes is closed after each entry.
[[noreturn]] void EndInterrupted(Station& station, ConsolePanel& panel) {
    station.link.CloseAll();
    panel.printNote("interrupted", "Operation interrupted; the port is closed.");
    panel.printEnd(ExitInterrupted);
    std::exit(ExitInterrupted);
}

// How close to its due time a tick may come; real waits are not finer than this.
constexpr double TickSlack = 0.001;

// Runs the test timer as the window's timer would: while it is enabled, a tick each time one
// falls due on the clock.
void DriveTimer(Station& station, ConsolePanel& panel) {
    while (panel.timerEnabled()) {
        const double wait = panel.nextTickDue() - station.clock.now();
        if (wait > TickSlack) Delay(station.clock, static_cast<float>(wait));
        if (InterruptRequested()) EndInterrupted(station, panel);
        if (station.clock.now() + TickSlack >= panel.nextTickDue()) panel.fireTimer();
    }
}

int Finish(ConsolePanel& panel, int status) {
    panel.printResult();
    panel.printEnd(status);
    return status;
}

// Ends an upgrade that did not reach its test run: the result box would still show
// Identify's verdict, which is not the upgrade's.
int UpgradeNotDone(ConsolePanel& panel) {
    panel.setText(TextBox::Result, NotUpgraded);
    panel.setResultColour(colours::Red);
    return Finish(panel, ExitFailed);
}

// Clears the handlers a run gives to the console panel and the real clock when the run ends.
class HooksIntoRun {
public:
    HooksIntoRun(ConsolePanel& panel, SteadyClock& clock) : panel_(panel), clock_(clock) {}
    ~HooksIntoRun() {
        panel_.setInterruptHandler({});
        panel_.setTimerHandler({});
        clock_.setPumpHook({});
    }
    HooksIntoRun(const HooksIntoRun&) = delete;
    HooksIntoRun& operator=(const HooksIntoRun&) = delete;

private:
    ConsolePanel& panel_;
    SteadyClock& clock_;
};

}  // namespace

int RunCliOperation(const CliRequest& request, ConsolePanel& panel, Clock& clock,
                    SteadyClock& realClock, LocalTime& localTime, FtdiDriver& driver,
                    const std::filesystem::path& programFolder, std::uint16_t productIdBase) {
    Station station(clock, panel, localTime, driver, programFolder, productIdBase);
    station.log.setOpenForms({});
    station.SystemDecimalSeparator = request.decimalSeparator;
    station.transactions.setPacing(request.pacing);
    panel.useClock(clock);
    // The panel and the real clock outlive this run: what they were given that points into it
    // is taken back on every way out.
    const HooksIntoRun hooks(panel, realClock);
    panel.setInterruptHandler([&] { EndInterrupted(station, panel); });

    // Real-time waits sleep in short slices so that Ctrl-C is answered at once.
    InstallInterruptHandler();
    realClock.setPumpHook([&](double maxSeconds) {
        using std::chrono::steady_clock;
        const auto end = steady_clock::now() +
                         std::chrono::duration_cast<steady_clock::duration>(
                             std::chrono::duration<double>(maxSeconds));
        while (steady_clock::now() < end) {
            if (InterruptRequested()) EndInterrupted(station, panel);
            const steady_clock::duration left = end - steady_clock::now();
            const steady_clock::duration slice = std::chrono::milliseconds(50);
            std::this_thread::sleep_for(std::min(left, slice));
        }
    });

    FormLoad(station);
    if (!station.link.PortOpen[0]) {
        const int status = station.link.InterfaceInUse ? ExitInUse : ExitNoInterface;
        panel.printEnd(status);
        return status;
    }

    TestCycle cycle(station);
    panel.setTimerHandler([&cycle] { cycle.Tick(); });

    if (request.command == "identify") {
        IdentifyTracer(station);
    } else if (request.command == "restore") {
        RestoreComm(station);
    } else if (request.command == "test") {
        cycle.StartClick();
        DriveTimer(station, panel);
    } else if (request.command == "upgrade") {
        // As an operator does: Identify first; the upgrade is offered only after an Identify
        // that enables it.
        IdentifyTracer(station);
        if (!EndedWell(panel) || !panel.isEnabled(Button::UpgradeFirmware)) {
            return UpgradeNotDone(panel);
        }
        FirmwareUpgrade upgrade(station, cycle);
        upgrade.Click();
        // Only a completed load starts the test run.
        if (!panel.timerEnabled()) return UpgradeNotDone(panel);
        DriveTimer(station, panel);
    }
    return Finish(panel, EndedWell(panel) ? ExitSuccess : ExitFailed);
}
