#pragma once

#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/VirtualClock.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "sim/SimTracer.h"
#include "support/FakePanel.h"
#include "support/SimStation.h"
#include "support/WatchedCradle.h"
#include "support/TempFolder.h"
#include "testcycle/TestCycle.h"
#include "tracer/Station.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// A whole station on the simulated cradle in virtual time (15 June 2026 10:00 at clock time 0)
// with the test cycle wired to the panel's timer. The pause after programming is fixed so that
// runs are repeatable (a negative pause leaves the cycle its own random source).
struct CycleRig : SimStation {
    explicit CycleRig(const std::string& scenario = "healthy", double pause = 0.5)
        : SimStation(scenario),
          cycle(station, pause < 0 ? std::function<double()>()
                                   : std::function<double()>([pause] { return pause; })) {
        station.link.OpenInterface();
        station.header.TracerType = kTracerTypeVANTO;
    }

    // Lets the timer run until it stops (or `maxSeconds` pass).
    void runUntilStopped(double maxSeconds = 40.0) {
        const double end = clock.now() + maxSeconds;
        while (panel.timerEnabled() && clock.now() < end) clock.advance(0.05);
    }

    // A whole cycle: the click on "Test Tracer", then the ticks until the timer stops.
    void runCycle(double maxSeconds = 40.0) {
        cycle.StartClick();
        runUntilStopped(maxSeconds);
    }

    // Lets ticks run until TestStep has moved past `step` (or the timer stopped).
    void runThroughStep(std::int16_t step, double maxSeconds = 40.0) {
        const double end = clock.now() + maxSeconds;
        while (panel.timerEnabled() && operatorState().TestStep <= step && clock.now() < end) {
            clock.advance(0.05);
        }
    }

    // The tracer gives no answer to the next `times` frames for which `match` holds.
    void silenceFrames(WatchedCradle::Match match, int times) {
        cradle.silenceFrames(std::move(match), times);
    }

    // Frames written for which `match` holds, with the time they were written.
    std::vector<SimCradle::WireWrite> frames(const WatchedCradle::Match& match) const {
        return cradle.writesWhere(match);
    }
    // Frames with command letter `letter`.
    std::vector<SimCradle::WireWrite> framesWithLetter(std::uint8_t letter) const {
        return frames([letter](const std::vector<std::uint8_t>& b) {
            return frames::HasLetter(b, letter);
        });
    }

    // The status text as step 1 left it: the entry the programming step appended to.
    std::string statusAfterStep1() const {
        const std::string programming = "\r\nProgramming Tracer ";
        for (const std::string& text : panel.textHistory.at(TextBox::Status)) {
            const std::size_t at = text.find(programming);
            if (at != std::string::npos) return text.substr(0, at);
        }
        return "(not reached)";
    }

    // The text of the error log, empty when there is none.
    std::string errorLog() const;

    OperatorState& operatorState() { return station.operatorState; }
    TracerInfo& info() { return station.header.Info; }
    SimTracer& tracer() { return cradle.tracer(); }
    std::string status() const { return panel.text(TextBox::Status); }
    std::string result() const { return panel.text(TextBox::Result); }
    std::string caption() const { return panel.text(TextBox::SN); }

    TestCycle cycle;
};

inline std::string CycleRig::errorLog() const {
    std::ifstream file(station.log.path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
