// How much processor time a wait costs: Delay(2.0) on the real clock without an event hook
// (the clock sleeps between looks), measured as user + system CPU time of the process.

#include "base/Delay.h"
#include "base/SteadyClock.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace {

double cpuSeconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
    auto seconds = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main() {
    constexpr float kWait = 2.0f;
    SteadyClock clock;

    const double cpuBefore = cpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    Delay(clock, kWait);
    const auto wallAfter = std::chrono::steady_clock::now();
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(wallAfter - wallBefore).count();

    std::printf("Delay(%.1f) on the real clock\n", static_cast<double>(kWait));
    std::printf("wall time: %.4f s\n", wall);
    std::printf("CPU time:  %.4f s (user + system)\n", cpu);
    std::printf("CPU as %% of the wait: %.2f %%\n", 100.0 * cpu / static_cast<double>(kWait));
    return 0;
}
