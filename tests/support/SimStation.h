#pragma once

#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/VirtualClock.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "support/WatchedCradle.h"
#include "support/FakePanel.h"
#include "support/TempFolder.h"
#include "tracer/Station.h"

#include <memory>
#include <string>

// A whole station on the simulated cradle in virtual time: clock, local date (15 June 2026,
// 10:00 at clock time 0, moving with the clock), cradle, recording panel, a fresh program
// folder, and the Station itself. Nothing is opened yet.
struct SimStation {
    explicit SimStation(const std::string& scenario = "healthy")
        : localTime(clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0})),
          cradle(clock),
          panel(clock),
          station(clock, panel, localTime, cradle, folder.path()) {
        if (!scenario.empty()) LoadScenario(cradle, scenario, localTime.now());
    }

    // Opens the interface as start-up does (without the rest of start-up).
    bool open() { return station.link.OpenInterface(); }

    TempFolder folder;
    VirtualClock clock;
    ClockLocalTime localTime;
    WatchedCradle cradle;  // a SimCradle that lets a test silence the answer to chosen frames
    FakePanel panel;
    Station station;
};
