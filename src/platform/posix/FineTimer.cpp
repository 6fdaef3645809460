#include "platform/FineTimer.h"

// A sleep here lasts as long as asked (to the kernel's timer slack of microseconds): nothing to
// raise.
FineTimer::FineTimer() = default;
FineTimer::~FineTimer() = default;
