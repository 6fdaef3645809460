#pragma once

#include "base/Panel.h"
#include "control/NextTracer.h"
#include "control/Operation.h"
#include "link/FtdiDriver.h"
#include "link/Pacing.h"
#include "tracer/Outcome.h"
#include "tracer/StationFolders.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Clock;
class FirmwareUpgrade;
class GuardedPanel;
class LocalTime;
class TestCycle;
struct Station;

// What a front end gives the controller: its panel, the run's clock and local time, the driver
// of the interface, where the station's files are read and written, and how the station is set
// up before start-up.
struct ControllerServices {
    Clock& clock;
    Panel& panel;
    LocalTime& localTime;
    FtdiDriver& driver;
    StationFolders folders;
    std::uint16_t interfaceProductIdBase = ft::DEFAULT_PRODUCT_ID_BASE;
    // The pause after programming a test run: uniform in [0, 1). Empty: a seeded generator.
    std::function<double()> random;
    // Whether the operator asked to interrupt the run (Ctrl-C); looked at by every wait.
    // Empty: nothing interrupts.
    std::function<bool()> interrupted;
    // How reads end: Pacing=fast in Interface.ini, or --fast.
    Pacing pacing = Pacing::Standard;
    // The decimal separator of the system's regional settings (the window) or of the locale (the
    // command line); start-up hands it to the displays.
    std::string decimalSeparator = ".";
    // Whether the operator window is open: the error log names it among the open forms. The
    // command line has no window.
    bool windowOpen = true;
};

// The one place that runs the operations. It owns the station, the test cycle and the firmware
// upgrade; a front end (a window, the command line) creates it with its services and forwards
// the window's events to it. It lets one operation run at a time: while one runs, the buttons
// of the others show disabled (Exit keeps its state), their clicks are ignored and the test
// timer starts no tick; when it ends, the buttons take the states the operation left them in.
// Each operation's start and end are reported to the listeners.
class Controller {
public:
    explicit Controller(const ControllerServices& services);
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Listeners are not owned; each must stay alive until removed or until the controller ends.
    void addListener(OperationListener& listener);
    void removeListener(OperationListener& listener);

    // The window's load event (start-up); reported as Operation::Startup. Later calls do nothing.
    void load();
    // The window's unload event (closed by other means than Exit): ends a running operation as
    // interrupted, then closes the devices.
    void unload();
    // A click on a button: Identify Tracer, Upgrade Firmware, Restore Comm, Test Tracer,
    // Refresh USB, RAM Write, or Exit (see exit()). Ignored while another operation runs.
    void click(Button button);
    // Exit: cancels the running operation, closes the devices and ends the program through the
    // panel. Nothing reaches the interface afterwards, and the operation still on the stack ends
    // at once without showing anything more.
    void exit();
    // Ends the running operation early (Ctrl-C): waits return at once, the link sends nothing
    // more, and the operation ends through its own exits; it is reported as Interrupted.
    void cancel();
    // Whether the run was cancelled, interrupted or ended by Exit.
    bool cancelled();
    // Once the run was cancelled: ends the operation still running (its front end drives its
    // test timer no more) as Interrupted, so that it is reported. Does nothing while its click
    // handler is still on the stack.
    void endCancelled();

    // The operation running now (a test cycle runs from its click until the cycle ends).
    std::optional<Operation> running() const;
    bool busy() const { return running_; }
    // The report of the operation that ended last, and how many have been reported so far.
    const std::optional<OperationReport>& lastReport() const { return last_; }
    std::size_t reportCount() const { return reportCount_; }
    // Whether the button is enabled as the operations left it (while an operation runs the
    // window shows the others disabled).
    bool isEnabled(Button button) const;

    // Between the tracers of a production line: forgets what was learned from the tracer before
    // (the frame lead it answered), so that the next one starts as at a fresh start.
    void forgetTracer();
    // Waits for the next tracer of a production line (see WaitForNextTracer) until the run is
    // cancelled; returns its serial number, or nothing when cancelled.
    std::optional<std::string> waitForNextTracer(const std::string& lastSerial,
                                                 const std::function<void(TracerWait)>& onWait);

private:
    // The listeners that every front end hangs on the controller work on the station itself.
    friend class FrontEndListeners;
    // Tests look inside (tests/support).
    friend class ControllerProbe;

    Station& station() { return *station_; }

    // Runs an operation that ends with its click handler.
    void run(Operation operation, const std::function<Outcome()>& body);
    void startTest();
    void startUpgrade();
    // Whether the next operation may start; when it may, marks it as started.
    bool begin(Operation operation);
    void end(Outcome outcome);
    void onTimerTick();
    // Ends the test cycle (or the upgrade's test run) once its timer has stopped.
    void finishCycleIfEnded();
    Outcome interfaceOutcome() const;
    Outcome upgradeClickOutcome() const;
    void fillFigures(OperationReport& report);
    std::string decisiveLine(const OperationReport& report) const;
    void tellProgramEnding();

    ControllerServices services_;
    std::unique_ptr<GuardedPanel> panel_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<TestCycle> testCycle_;
    std::unique_ptr<FirmwareUpgrade> firmwareUpgrade_;
    std::vector<OperationListener*> listeners_;
    bool loaded_ = false;
    bool inClick_ = false;  // a click handler is on the stack
    bool running_ = false;
    bool cancelled_ = false;
    bool exiting_ = false;
    double startedAt_ = 0.0;
    std::optional<double> testRunStartedAt_;  // an upgrade's test run after a completed load
    OperationReport current_;
    std::optional<OperationReport> last_;
    std::size_t reportCount_ = 0;
};
