#include "platform/SystemLocalTime.h"

#include <ctime>

double SystemLocalTime::now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return 0.0;
    return DateValueOf(local);
}
