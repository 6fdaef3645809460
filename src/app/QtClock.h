#pragma once

#include "base/SteadyClock.h"

// Lets Qt deliver pending events (repaints, clicks, timer ticks) for at most `maxSeconds`, then
// returns; the thread sleeps in the event dispatcher meanwhile instead of spinning.
void RunQtEventsFor(double maxSeconds);

// The real clock of the window: monotonic time, and waits that run Qt's event loop.
class QtClock : public SteadyClock {
public:
    QtClock() { setPumpHook(&RunQtEventsFor); }
};
