// The demo window offscreen: time from start to its first paint, resident memory, and the
// CPU time that a 5-second wait with the Qt event pump costs (goal: under 2 % of the wait).

#include "app/QtClock.h"
#include "app/TracerWindow.h"
#include "base/Delay.h"
#include "base/LocalTime.h"
#include "platform/SystemLocalTime.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

double SecondsBetween(SteadyTime from, SteadyTime to) {
    return std::chrono::duration<double>(to - from).count();
}

// Counts all threads of the process, so work done outside the main thread is included.
double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Seconds the process had run before main, from the kernel's start time (10 ms resolution).
std::optional<double> SecondsBeforeMain() {
    std::ifstream stat("/proc/self/stat");
    std::string content;
    std::getline(stat, content);
    // The command name stands in parentheses and may itself hold spaces or parentheses, so fields
    // are counted from the last closing one.
    const auto close = content.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    // Fields after the command name, starting with field 3 (state); start time is field 22.
    std::size_t pos = close + 2;
    for (int field = 3; field < 22; ++field) {
        pos = content.find(' ', pos);
        if (pos == std::string::npos) return std::nullopt;
        ++pos;
    }
    const double startTicks = std::stod(content.substr(pos));
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    if (!(uptimeFile >> uptime)) return std::nullopt;
    // Both figures count from boot, so the difference is the age of the process: at 100 ticks a
    // second, a start at 523417 and an uptime of 5234.25 give 0.08 s.
    return uptime - startTicks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The figure follows the label in kB; stol skips the blanks before it and stops at the
        // unit.
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Notes when the first paint event reaches the watched object. A filter runs before the object
// handles the event, so the time leaves out the painting itself, and the event is passed on.
class FirstPaint : public QObject {
public:
    std::optional<SteadyTime> at;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !at) at = std::chrono::steady_clock::now();
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const SteadyTime mainEntered = std::chrono::steady_clock::now();
    const std::optional<double> beforeMain = SecondsBeforeMain();
    // Must come before QApplication is built, since that is when Qt picks its platform; a value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir folder;
    QtClock clock;
    SystemLocalTime localTime;
    SimCradle cradle(clock);
    LoadScenario(cradle, "healthy", localTime.now());

    TracerWindow window(clock, localTime, cradle, folder.path().toStdString());
    FirstPaint paint;
    window.installEventFilter(&paint);
    window.load();
    window.show();
    // Paint events arrive only while events are processed, so they are pumped in up to 500 short
    // turns, ending as soon as the filter has seen one.
    for (int i = 0; i < 500 && !paint.at; ++i) RunQtEventsFor(0.01);
    if (!paint.at) {
        std::printf("the window was never painted\n");
        return 1;
    }
    const double toPaint = SecondsBetween(mainEntered, *paint.at);
    std::printf("first paint:        %.1f ms after main", toPaint * 1000);
    if (beforeMain) std::printf(" (%.0f ms after process start)", (toPaint + *beforeMain) * 1000);
    std::printf("\n");
    std::printf("resident memory:    %ld KiB\n", ResidentKiB());

    const double cpuBefore = ProcessCpuSeconds();
    const SteadyTime waitStart = std::chrono::steady_clock::now();
    Delay(clock, 5.0f);
    const double wall = SecondsBetween(waitStart, std::chrono::steady_clock::now());
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    // Measured against the real wall time, not the nominal 5 s: 60 ms of CPU over 5.000 s is 1.20
    // %.
    const double share = 100.0 * cpu / wall;
    std::printf("5 s Delay:          %.3f s wall, %.1f ms CPU = %.2f %% (goal < 2 %%)\n", wall,
                cpu * 1000, share);
    // The exit code carries the verdict on the wait alone; first paint and memory are just
    // printed.
    return share < 2.0 ? 0 : 1;
}
