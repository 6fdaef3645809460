#pragma once

#include "sim/SimTracer.h"

#include <cstddef>
#include <deque>
#include <vector>

class SimCradle;

// The technician at a production line, with a tray of tracers still to do: once the result of
// the tracer in the cradle has been seen, that tracer comes out a moment later, and after
// another moment the next one from the tray goes in. When the tray is empty the cradle stays
// empty.
class SimTechnician {
public:
    static constexpr double kTakeOutAfter = 2.0;  // seconds from seeing the result
    static constexpr double kPutInAfter = 3.0;    // seconds from taking the last one out

    SimTechnician(SimCradle& cradle, std::vector<SimTracer> tray);

    // The result was seen at clock time `now`. False when the tray was empty already (the
    // tracer still comes out).
    bool resultSeen(double now);
    std::size_t left() const { return tray_.size(); }

private:
    SimCradle& cradle_;
    std::deque<SimTracer> tray_;
};
