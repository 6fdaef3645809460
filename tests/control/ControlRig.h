#pragma once

#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/VirtualClock.h"
#include "control/Controller.h"
#include "sim/Scenarios.h"
#include "support/ControllerProbe.h"
#include "support/FakePanel.h"
#include "support/TempFolder.h"
#include "support/WatchedCradle.h"
#include "tracer/Station.h"

#include <string>
#include <vector>

// Records every start and end the controller reports.
struct RecordingListener : OperationListener {
    void operationStarted(Operation operation) override { started.push_back(operation); }
    void operationEnded(const OperationReport& report) override { ended.push_back(report); }

    std::vector<Operation> started;
    std::vector<OperationReport> ended;
};

// The controller on the simulated cradle in virtual time, with a recording panel as its front
// end (15 June 2026 10:00 at clock time 0) and a listener; started up unless told otherwise.
struct ControlRig {
    explicit ControlRig(const std::string& scenario = "healthy", bool startUp = true)
        : localTime(clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0})),
          cradle(clock),
          panel(clock),
          controller(ControllerServices{clock, panel, localTime, cradle, folder.path(),
                                        ft::DEFAULT_PRODUCT_ID_BASE, [] { return 0.5; },
                                        [this] { return interrupted; }}) {
        LoadScenario(cradle, scenario, localTime.now());
        controller.addListener(listener);
        if (startUp) controller.load();
    }

    // Lets the time run while the test timer runs (or `maxSeconds` pass).
    void runWhileBusy(double maxSeconds = 60.0) {
        const double end = clock.now() + maxSeconds;
        while (controller.busy() && clock.now() < end) clock.advance(0.05);
    }

    // Frames written at or after `time`.
    std::size_t framesFrom(double time) const {
        std::size_t n = 0;
        for (const auto& w : cradle.writes()) {
            if (w.time >= time) ++n;
        }
        return n;
    }

    const OperationReport& last() const { return listener.ended.back(); }
    Station& station() { return ControllerProbe(controller).station(); }

    TempFolder folder;
    VirtualClock clock;
    ClockLocalTime localTime;
    WatchedCradle cradle;
    FakePanel panel;
    bool interrupted = false;
    Controller controller;
    RecordingListener listener;
};
