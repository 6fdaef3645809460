#pragma once

#include "base/PanelTimer.h"

#include <functional>

class QTimer;

// The test timer's wake-ups as a single-shot QTimer of the window, on the steady clock.
class QtTimerSource : public TimerSource {
public:
    explicit QtTimerSource(QTimer* timer);
    double now() override;
    void arm(double seconds, std::function<void()> fire) override;
    void disarm() override;

private:
    QTimer* timer_;
    std::function<void()> fire_;
};
