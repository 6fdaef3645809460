#include "control/Controller.h"

#include "base/Clock.h"
#include "base/ScopedFlag.h"
#include "control/GuardedPanel.h"
#include "firmware/FirmwareUpgrade.h"
#include "testcycle/TestCycle.h"
#include "tracer/Identify.h"
#include "tracer/Startup.h"
#include "tracer/Station.h"

#include <algorithm>
#include <exception>

namespace {
bool RunsOnTimer(Operation operation) {
    return operation == Operation::TestCycle || operation == Operation::Upgrade;
}

// The visible button whose click starts the operation: the focus returns to it at its end.
std::optional<Button> StartButton(Operation operation) {
    switch (operation) {
        case Operation::RefreshUSB: return Button::RefreshUSB;
        case Operation::Identify: return Button::IdentifyTracer;
        case Operation::RestoreComm: return Button::RestoreComm;
        case Operation::TestCycle: return Button::TestTracer;
        case Operation::Upgrade: return Button::UpgradeFirmware;
        case Operation::Startup:
        case Operation::RAMWrite: break;
    }
    return std::nullopt;
}
}  // namespace

Controller::Controller(const ControllerServices& services)
    : services_(services), panel_(std::make_unique<GuardedPanel>(services.panel)) {
    station_ = std::make_unique<Station>(services_.clock, *panel_, services_.localTime,
                                         services_.driver, services_.folders,
                                         services_.interfaceProductIdBase);
    station_->transactions.setPacing(services_.pacing);
    station_->SystemDecimalSeparator = services_.decimalSeparator;
    if (!services_.windowOpen) station_->log.setOpenForms({});
    // The cycle installs its tick on the panel it sees; the timer itself calls the controller.
    testCycle_ = std::make_unique<TestCycle>(*station_, services_.random);
    firmwareUpgrade_ = std::make_unique<FirmwareUpgrade>(*station_, *testCycle_);
    services_.panel.setTimerHandler([this] { onTimerTick(); });
    services_.clock.setCancelCheck([this] { return cancelled(); });
}

Controller::~Controller() {
    services_.clock.setCancelCheck({});
    services_.panel.setTimerHandler({});
}

void Controller::addListener(OperationListener& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) {
        listeners_.push_back(&listener);
    }
}

void Controller::removeListener(OperationListener& listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener),
                     listeners_.end());
}

bool Controller::cancelled() {
    if (!cancelled_ && services_.interrupted && services_.interrupted()) {
        // Interrupted from outside: what the operation still does is not shown any more.
        cancelled_ = true;
        panel_->mute();
    }
    return cancelled_ || exiting_;
}

std::optional<Operation> Controller::running() const {
    if (!running_) return std::nullopt;
    return current_.operation;
}

bool Controller::isEnabled(Button button) const { return panel_->isEnabled(button); }

void Controller::load() {
    if (loaded_) return;
    loaded_ = true;
    run(Operation::Startup, [this] {
        FormLoad(*station_);
        return interfaceOutcome();
    });
}

void Controller::unload() {
    // A window closed in the middle of an operation: the operation ends at once.
    if (running_) {
        cancel();
        endCancelled();
    }
    UnloadWindow(*station_);
}

void Controller::endCancelled() {
    if (!running_ || inClick_ || !cancelled()) return;
    panel_->setTimerEnabled(false);
    end(Outcome::Interrupted);
}

void Controller::click(Button button) {
    Station& s = *station_;
    switch (button) {
        case Button::Exit:
            exit();
            return;
        case Button::IdentifyTracer:
            run(Operation::Identify, [&s] { return IdentifyTracer(s); });
            return;
        case Button::RestoreComm:
            run(Operation::RestoreComm, [&s] { return RestoreComm(s); });
            return;
        case Button::RefreshUSB:
            run(Operation::RefreshUSB, [this, &s] {
                RefreshUSB(s);
                return interfaceOutcome();
            });
            return;
        case Button::RAMWrite:
            run(Operation::RAMWrite, [&s] { return RAMWrite(s); });
            return;
        case Button::TestTracer:
            startTest();
            return;
        case Button::UpgradeFirmware:
            startUpgrade();
            return;
    }
}

void Controller::exit() {
    if (exiting_) return;
    exiting_ = true;
    panel_->mute();
    panel_->setTimerEnabled(false);
    // The operation still on the stack is reported now: nothing of it runs after Exit.
    if (running_) end(Outcome::Interrupted);
    ExitProgram(*station_, [this] { tellProgramEnding(); });
}

void Controller::tellProgramEnding() {
    const std::vector<OperationListener*> listeners = listeners_;
    for (OperationListener* l : listeners) l->programEnding();
}

void Controller::cancel() {
    cancelled_ = true;
    panel_->mute();
}

void Controller::forgetTracer() { station_->transactions.VT5Mode = false; }

std::optional<std::string> Controller::waitForNextTracer(
    const std::string& lastSerial, const std::function<void(TracerWait)>& onWait) {
    return WaitForNextTracer(*station_, lastSerial, onWait, [this] { return cancelled(); });
}

bool Controller::begin(Operation operation) {
    if (running_ || cancelled()) return false;
    running_ = true;
    current_ = OperationReport{};
    current_.operation = operation;
    startedAt_ = services_.clock.now();
    testRunStartedAt_.reset();
    portOpenAtBegin_ = station_->link.PortOpen[0];
    // What the tracer tells from now on belongs to this operation.
    station_->FirstAnswered.reset();
    station_->LastAnswered.reset();
    if (operation == Operation::Upgrade) {
        current_.firmwareRevisionBefore = station_->header.Info.FirmwareRevision;
    }
    panel_->guard(StartButton(operation));
    // A copy: a listener may remove itself.
    const std::vector<OperationListener*> listeners = listeners_;
    for (OperationListener* l : listeners) l->operationStarted(operation);
    return true;
}

void Controller::run(Operation operation, const std::function<Outcome()>& body) {
    if (!begin(operation)) return;
    Outcome outcome = Outcome::Aborted;
    {
        ScopedFlag click(inClick_);
        try {
            outcome = body();
        } catch (const std::exception&) {
            // The operations take their own error exits; anything left ends the operation.
        }
    }
    end(outcome);
}

void Controller::startTest() {
    if (!begin(Operation::TestCycle)) return;
    {
        ScopedFlag click(inClick_);
        testCycle_->StartClick();
    }
    finishCycleIfEnded();
}

void Controller::startUpgrade() {
    if (!begin(Operation::Upgrade)) return;
    {
        ScopedFlag click(inClick_);
        try {
            firmwareUpgrade_->Click();
        } catch (const std::exception&) {
        }
    }
    // A completed load goes on with its test run; the upgrade ends with it.
    if (firmwareUpgrade_->lastClickEnd() == FirmwareUpgrade::ClickEnd::Loaded) {
        testRunStartedAt_ = services_.clock.now();
        if (panel_->timerEnabled()) return;
    }
    end(upgradeClickOutcome());
}

void Controller::onTimerTick() {
    if (cancelled()) {
        panel_->setTimerEnabled(false);
        finishCycleIfEnded();
        return;
    }
    // The test timer never starts a tick inside another operation.
    if (inClick_ || (running_ && !RunsOnTimer(current_.operation))) return;
    // A timer started without a click (a cycle driven directly) runs as a test cycle.
    if (!running_ && !begin(Operation::TestCycle)) return;
    const std::function<void()> tick = panel_->tickHandler();
    if (tick) tick();
    finishCycleIfEnded();
}

void Controller::finishCycleIfEnded() {
    if (!running_ || !RunsOnTimer(current_.operation)) return;
    if (panel_->timerEnabled() || testCycle_->tickRunning()) return;
    const std::optional<bool> passed = testCycle_->lastEnd();
    if (!passed) {
        end(Outcome::Aborted);
    } else if (*passed) {
        end(Outcome::Passed);
    } else {
        end(Outcome::Failed);
    }
}

Outcome Controller::interfaceOutcome() const {
    const D2XX& link = station_->link;
    if (link.PortOpen[0]) return Outcome::Succeeded;
    return link.InterfaceInUse ? Outcome::InterfaceInUse : Outcome::NoInterface;
}

Outcome Controller::upgradeClickOutcome() const {
    using End = FirmwareUpgrade::ClickEnd;
    switch (firmwareUpgrade_->lastClickEnd()) {
        case End::Cancelled: return Outcome::Cancelled;
        case End::FileRefused:
        case End::BackupFailed:
        case End::NotLoaded: return Outcome::Failed;
        case End::None:
        case End::Loaded: break;
    }
    return Outcome::Aborted;
}

void Controller::end(Outcome outcome) {
    if (!running_) return;
    if (cancelled()) outcome = Outcome::Interrupted;
    // A test or an upgrade that lost its interface (the cable pulled) did not fail the tracer:
    // it was cut short.
    if (outcome == Outcome::Failed && RunsOnTimer(current_.operation) && portOpenAtBegin_ &&
        !station_->link.PortOpen[0]) {
        outcome = Outcome::Aborted;
    }
    current_.outcome = outcome;
    current_.endsProgram = exiting_;
    fillFigures(current_);
    running_ = false;
    // However the operation ended, a transfer's bar does not outlive it.
    panel_->hideProgress();
    panel_->release();
    // The window has no close box: with no operation running, Exit is always the way out.
    if (!exiting_) panel_->setEnabled(Button::Exit, true);
    last_ = current_;
    ++reportCount_;
    const OperationReport report = current_;
    const std::vector<OperationListener*> listeners = listeners_;
    for (OperationListener* l : listeners) l->operationEnded(report);
}

void Controller::fillFigures(OperationReport& report) {
    const Station& s = *station_;
    report.status = panel_->text(TextBox::Status);
    report.cause = decisiveLine(report);
    report.durationSeconds = services_.clock.now() - startedAt_;

    const Operation op = report.operation;
    const bool readsTracer = op == Operation::Identify || op == Operation::RestoreComm ||
                             op == Operation::TestCycle || op == Operation::Upgrade;
    if (!readsTracer) return;
    // The operation's tracer is the one that answered first: a header read clears the serial
    // number first, so a tracer that stopped answering leaves it empty, and a tracer swapped in
    // meanwhile is another one. Its figures are the latest it told.
    const TracerInfo* info = &s.header.Info;
    if (s.FirstAnswered && info->SerialNumber != s.FirstAnswered->SerialNumber) {
        const bool sameLater = s.LastAnswered &&
                               s.LastAnswered->SerialNumber == s.FirstAnswered->SerialNumber;
        info = sameLater ? &*s.LastAnswered : &*s.FirstAnswered;
    }
    report.serialNumber = info->SerialNumber;
    if (op == Operation::Upgrade && report.serialNumber.empty()) {
        report.serialNumber = s.operatorState.SavedSerialNumber;
    }
    if (!info->SerialNumber.empty()) {
        report.batteryRemaining = info->BatteryRemaining;
        report.firmwareRevision = info->FirmwareRevision;
    }
    if (RunsOnTimer(op) && testCycle_->lastEnd().value_or(false)) {
        report.readings = info->ReadingCount;
    }
    if (op == Operation::Upgrade) {
        const FirmwareUpgrade::ClickEnd click = firmwareUpgrade_->lastClickEnd();
        if (click != FirmwareUpgrade::ClickEnd::Cancelled &&
            click != FirmwareUpgrade::ClickEnd::None) {
            report.hexFile = firmwareUpgrade_->fileName();
            report.hexSize = firmwareUpgrade_->lastFileLength();
            report.hexSha256 = firmwareUpgrade_->lastFileSha256();
        }
        // After a completed load only a read of its test run tells the revision the tracer runs.
        if (click == FirmwareUpgrade::ClickEnd::Loaded && !s.LastAnswered) {
            report.firmwareRevision.clear();
        }
        if (click == FirmwareUpgrade::ClickEnd::Loaded && testRunStartedAt_) {
            report.testRunSeconds = services_.clock.now() - *testRunStartedAt_;
        }
        const LoadFigures& load = firmwareUpgrade_->lastLoad();
        if (load.blocksInImage > 0) {
            report.blocksLoaded = load.blocksAcknowledged;
            report.blocksTotal = load.blocksInImage;
        }
    }
}

namespace {
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}
}  // namespace

std::string Controller::decisiveLine(const OperationReport& report) const {
    // An upgrade's test run tells why it failed before the upgrade adds its advice.
    const std::optional<std::string>& testRun = firmwareUpgrade_->testRunStatus();
    const bool afterLoad = report.operation == Operation::Upgrade && testRun;
    const std::vector<std::string> status = Lines(afterLoad ? *testRun : report.status);
    if (status.empty()) return std::string();
    if (IsGoodOutcome(report.outcome)) return status.front();
    // A critical message names the fault (a refused file: what is wrong with it).
    const std::vector<std::string> message = Lines(panel_->lastCriticalMessage());
    if (!message.empty()) return message.back();
    // A test that gave up says why just before its closing line; one cut short was doing what
    // its last line says.
    if (status.size() > 1 && status.back() == kAbortingTest) return status[status.size() - 2];
    return status.back();
}
