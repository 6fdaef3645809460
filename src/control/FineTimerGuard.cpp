#include "control/FineTimerGuard.h"

void FineTimerGuard::operationStarted(Operation) {
    if (!timer_) timer_.emplace();
}

void FineTimerGuard::operationEnded(const OperationReport&) { timer_.reset(); }
