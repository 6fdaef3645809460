#pragma once

#include "base/PanelTimer.h"

#include <QMetaObject>

#include <functional>

class QTimer;

// The test timer's wake-ups as a single-shot QTimer of the window, on the steady clock.
class QtTimerSource : public TimerSource {
public:
    explicit QtTimerSource(QTimer* timer);
    // The QTimer belongs to the window and may outlive this source: it is stopped and no longer
    // calls into it.
    ~QtTimerSource() override;
    QtTimerSource(const QtTimerSource&) = delete;
    QtTimerSource& operator=(const QtTimerSource&) = delete;
    double now() override;
    void arm(double seconds, std::function<void()> fire) override;
    void disarm() override;

private:
    QTimer* timer_;
    std::function<void()> fire_;
    QMetaObject::Connection timeout_;
};
