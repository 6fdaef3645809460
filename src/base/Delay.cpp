#include "base/Delay.h"

#include "base/Clock.h"

#include <cmath>

void Delay(Clock& clock, float seconds) {
    double start = clock.now();
    float elapsed = static_cast<float>(std::fabs(clock.now() - start));
    while (elapsed < seconds) {
        const double t = clock.now();
        if (std::fabs(t - start) > 10.0) start = t;
        clock.pump(static_cast<double>(seconds) - static_cast<double>(elapsed));
        elapsed = static_cast<float>(std::fabs(clock.now() - start));
    }
}
