#include "base/SteadyClock.h"

#include <chrono>
#include <thread>

double SteadyClock::now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::pump(double maxSeconds) {
    if (maxSeconds < 0) maxSeconds = 0;
    if (hook_) {
        hook_(maxSeconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(maxSeconds));
}
