#pragma once

#include "app/QtPanel.h"
#include "app/TracerWindow.h"
#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/VirtualClock.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "support/ControllerProbe.h"
#include "support/ScriptedModals.h"
#include "support/WatchedCradle.h"
#include "support/TempFolder.h"
#include "tracer/Station.h"

#include <QPushButton>

#include <string>
#include <vector>

// The real window on the simulated cradle in virtual time. Message boxes are recorded and
// answered from a script instead of being shown; ending the program is recorded.
struct WindowRig : ScriptedModals {
    explicit WindowRig(const std::string& scenario = "healthy")
        : localTime(clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0})),
          cradle(clock),
          window(clock, localTime, cradle, folder.path()) {
        if (!scenario.empty()) LoadScenario(cradle, scenario, localTime.now());
        attachTo(window.panel());
        window.panel().driveTimerBy(clock);
    }

    Station& station() { return ControllerProbe(window.controller()).station(); }
    QtPanel& panel() { return window.panel(); }
    QPushButton* button(Button b) { return window.button(b); }

    TempFolder folder;
    VirtualClock clock;
    ClockLocalTime localTime;
    WatchedCradle cradle;
    TracerWindow window;
};
