#pragma once

#include "base/Clock.h"

#include <functional>

// The real monotonic clock. Its pump runs the installed event hook (the window fills it with
// its event loop); without a hook it sleeps, so a wait never spins a CPU core.
class SteadyClock : public Clock {
public:
    using PumpHook = std::function<void(double maxSeconds)>;

    double now() override;
    void pump(double maxSeconds) override;

    void setPumpHook(PumpHook hook) { hook_ = std::move(hook); }

private:
    PumpHook hook_;
};
