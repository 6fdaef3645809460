#include "base/PanelTimer.h"

#include "base/Clock.h"
#include "base/VirtualClock.h"

#include <cmath>

PanelTimer::~PanelTimer() {
    if (enabled_) source_.disarm();
}

void PanelTimer::setInterval(int milliseconds) {
    intervalMs_ = milliseconds > 0 ? milliseconds : 0;
    // A new interval restarts the count of a running timer.
    if (enabled_) {
        due_ = source_.now() + intervalSeconds();
        arm();
    }
}

void PanelTimer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;  // enabling a running timer leaves its count alone
    enabled_ = enabled;
    if (enabled) {
        due_ = source_.now() + intervalSeconds();
        arm();
    } else {
        source_.disarm();
    }
}

void PanelTimer::arm() {
    const double wait = due_ - source_.now();
    source_.arm(wait > 0.0 ? wait : 0.0, [this] { due(); });
}

void PanelTimer::due() {
    if (!enabled_) return;
    const double start = source_.now();
    // The next tick is counted from the start of this one.
    due_ = start + intervalSeconds();
    arm();
    if (inTick_ || !onTick_) return;  // a tick that falls due while another runs is dropped

    // A copy: the tick may install another handler while it runs.
    const std::function<void()> handler = onTick_;
    inTick_ = true;
    try {
        handler();
    } catch (...) {
        inTick_ = false;
        throw;
    }
    inTick_ = false;

    // A source that could not wake the timer during the tick: the ticks that fell due meanwhile
    // are dropped, and the next is the first still to come.
    const double now = source_.now();
    const double interval = intervalSeconds();
    if (enabled_ && interval > 0.0 && due_ <= now) {
        due_ += (std::floor((now - due_) / interval) + 1.0) * interval;
        arm();
    }
}

VirtualTimerSource::~VirtualTimerSource() { disarm(); }

double VirtualTimerSource::now() { return clock_.now(); }

void VirtualTimerSource::arm(double seconds, std::function<void()> fire) {
    disarm();
    event_ = clock_.schedule(clock_.now() + seconds, [this, fire = std::move(fire)] {
        event_ = 0;
        fire();
    });
}

void VirtualTimerSource::disarm() {
    if (event_ != 0) clock_.cancel(event_);
    event_ = 0;
}

double PolledTimerSource::now() { return clock_.now(); }

void PolledTimerSource::arm(double seconds, std::function<void()> fire) {
    wakeUp_ = clock_.now() + seconds;
    fire_ = std::move(fire);
}

void PolledTimerSource::fireIfDue(double slack) {
    if (!fire_ || clock_.now() + slack < wakeUp_) return;
    // The wake-up is used up before it runs; the timer arms the next one itself.
    const std::function<void()> fire = std::move(fire_);
    fire_ = nullptr;
    fire();
}
