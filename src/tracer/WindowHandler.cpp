#include "tracer/WindowHandler.h"

#include "base/CaughtError.h"
#include "base/FormName.h"
#include "tracer/Station.h"

void RunWindowHandler(Station& station, const char* procedure, const std::function<void()>& steps) {
    try {
        steps();
    } catch (...) {
        station.log.LogError(kFormName, procedure, station.operatorState.ErrLine, CaughtErrorText());
    }
}
