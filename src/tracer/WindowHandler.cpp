#include "tracer/WindowHandler.h"

#include "base/CaughtError.h"
#include "tracer/Station.h"

const char* const WindowFormName = "frmTestVT4";

void RunWindowHandler(Station& station, const char* procedure, const std::function<void()>& steps) {
    try {
        steps();
    } catch (...) {
        station.log.LogError(WindowFormName, procedure, station.window.ErrLine, CaughtErrorText());
    }
}
