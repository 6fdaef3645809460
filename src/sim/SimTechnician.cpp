#include "sim/SimTechnician.h"

#include "sim/SimCradle.h"

SimTechnician::SimTechnician(SimCradle& cradle, std::vector<SimTracer> tray)
    : cradle_(cradle), tray_(tray.begin(), tray.end()) {}

bool SimTechnician::resultSeen(double now) {
    cradle_.takeTracerOutAt(now + kTakeOutAfter);
    if (tray_.empty()) return false;
    cradle_.putTracerInAt(now + kTakeOutAfter + kPutInAfter, std::move(tray_.front()));
    tray_.pop_front();
    return true;
}
