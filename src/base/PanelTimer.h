#pragma once

#include <functional>

// What a toolkit gives the test timer: its time, and one wake-up at a time.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    // The source's time in seconds (monotonic).
    virtual double now() = 0;
    // Calls `fire` once, when `seconds` have passed or as soon after as the toolkit can; arming
    // again replaces the wake-up armed before.
    virtual void arm(double seconds, std::function<void()> fire) = 0;
    virtual void disarm() = 0;
};

// The window's test timer tmrTest, with its rules in one place:
// - enabling a stopped timer counts the first interval from then; enabling a running one leaves
//   its count alone;
// - a new interval restarts the count of a running timer;
// - each next tick is due one interval after the start of the tick before, not after its end;
// - a tick that falls due while the previous one still runs is dropped.
class PanelTimer {
public:
    explicit PanelTimer(TimerSource& source) : source_(source) {}
    ~PanelTimer();
    PanelTimer(const PanelTimer&) = delete;
    PanelTimer& operator=(const PanelTimer&) = delete;

    void setInterval(int milliseconds);
    int interval() const { return intervalMs_; }
    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    void setHandler(std::function<void()> onTick) { onTick_ = std::move(onTick); }

    // When the next tick falls due, on the source's time (meaningful while enabled).
    double nextDue() const { return due_; }
    // Whether a tick is running now.
    bool inTick() const { return inTick_; }

private:
    void arm();
    void due();
    double intervalSeconds() const { return intervalMs_ / 1000.0; }

    TimerSource& source_;
    std::function<void()> onTick_;
    int intervalMs_ = 1000;
    bool enabled_ = false;
    bool inTick_ = false;
    double due_ = 0.0;
};

class VirtualClock;

// A timer source on a virtual clock: the wake-up is an event of the clock.
class VirtualTimerSource : public TimerSource {
public:
    explicit VirtualTimerSource(VirtualClock& clock) : clock_(clock) {}
    ~VirtualTimerSource() override;
    double now() override;
    void arm(double seconds, std::function<void()> fire) override;
    void disarm() override;

private:
    VirtualClock& clock_;
    int event_ = 0;
};

class Clock;

// A timer source for a program without an event loop: whoever waits asks it for the time of
// the wake-up and calls fireIfDue() once that has come.
class PolledTimerSource : public TimerSource {
public:
    explicit PolledTimerSource(Clock& clock) : clock_(clock) {}
    double now() override;
    void arm(double seconds, std::function<void()> fire) override;
    void disarm() override { fire_ = nullptr; }

    bool armed() const { return static_cast<bool>(fire_); }
    double wakeUp() const { return wakeUp_; }
    // Calls the armed wake-up if its time has come (within `slack` seconds).
    void fireIfDue(double slack = 0.0);

private:
    Clock& clock_;
    std::function<void()> fire_;
    double wakeUp_ = 0.0;
};
