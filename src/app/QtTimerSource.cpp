#include "app/QtTimerSource.h"

#include <QTimer>

#include <chrono>
#include <climits>
#include <cmath>

QtTimerSource::QtTimerSource(QTimer* timer) : timer_(timer) {
    if (!timer_) return;
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    timeout_ = QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
        // Used up before it runs: the timer arms the next wake-up itself.
        const std::function<void()> fire = std::move(fire_);
        fire_ = nullptr;
        if (fire) fire();
    });
}

QtTimerSource::~QtTimerSource() {
    if (!timer_) return;
    timer_->stop();
    QObject::disconnect(timeout_);
}

double QtTimerSource::now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void QtTimerSource::arm(double seconds, std::function<void()> fire) {
    if (!timer_) return;
    fire_ = std::move(fire);
    // Whole milliseconds, rounded up, so that the wake-up never comes before its time.
    const double ms = std::ceil(seconds * 1000.0);
    timer_->start(static_cast<int>(ms < 0 ? 0 : (ms > INT_MAX ? INT_MAX : ms)));
}

void QtTimerSource::disarm() {
    if (timer_) timer_->stop();
    fire_ = nullptr;
}
