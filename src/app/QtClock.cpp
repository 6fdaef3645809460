#include "app/QtClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <thread>

namespace {
// A single wait of the program never exceeds a few seconds; this only bounds the conversion.
constexpr double kLongestWaitSeconds = 3600.0;
}  // namespace

void RunQtEventsFor(double maxSeconds) {
    if (!(maxSeconds > 0)) maxSeconds = 0;  // negative or NaN: no wait
    if (maxSeconds > kLongestWaitSeconds) maxSeconds = kLongestWaitSeconds;
    const auto start = std::chrono::steady_clock::now();
    const auto wanted = std::chrono::duration<double>(maxSeconds);

    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_for(wanted);
        return;
    }
    // Whole milliseconds, rounded up, so that a wait is never cut short and spun again.
    const int milliseconds = static_cast<int>(std::ceil(maxSeconds * 1000.0));
    if (milliseconds == 0) {
        QCoreApplication::processEvents();
        return;
    }

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(milliseconds);
    loop.exec();

    // Once the application is ending its event loops return at once; the wait still lasts as
    // long as asked, without events.
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited < wanted) std::this_thread::sleep_for(wanted - waited);
}
