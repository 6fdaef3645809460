#pragma once

#include "base/LocalTime.h"
#include "base/VirtualClock.h"
#include "sim/SimCradle.h"
#include "support/PtyRig.h"

#include <memory>
#include <string>

// A scenario's tracer in the simulated cradle, served on a pseudo-terminal in real time once
// serve() is called: a program under test opens the pseudo-terminal as its serial port. Faults
// are armed on cradle() before serve(); from then on the rig's thread alone uses the cradle.
class ServedTracer {
public:
    explicit ServedTracer(const std::string& scenario = "healthy");

    // Whether the scenario was known and its tracer is in the cradle.
    bool loaded() const { return loaded_; }
    SimCradle& cradle() { return cradle_; }
    // Starts serving; false when the scenario was unknown or no pseudo-terminal could be made.
    bool serve();
    PtyCradleRig& rig() { return *rig_; }
    const std::string& port() const { return rig_->port(); }

private:
    VirtualClock idle_;  // the cradle's own time is never advanced: the rig serves in real time
    ClockLocalTime localTime_;
    SimCradle cradle_;
    bool loaded_ = false;
    std::unique_ptr<PtyCradleRig> rig_;
};
