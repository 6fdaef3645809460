#include "platform/SystemLocalTime.h"

#include <ctime>

double SystemLocalTime::now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    if (localtime_s(&local, &t) != 0) return 0.0;
    return DateValueOf(local);
}
