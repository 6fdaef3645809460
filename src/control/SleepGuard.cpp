#include "control/SleepGuard.h"

#include "base/ErrorLog.h"
#include "platform/SleepInhibitor.h"

namespace {
const char* const kLogModule = "SleepGuard";
const char* const kLogProcedure = "HoldOffSleep";
const char* const kTesting = "A tracer is being tested";
const char* const kUpgrading = "A tracer's firmware is being upgraded";
const char* const kNotHeld = "Sleep is not held off: ";
}  // namespace

SleepGuard::SleepGuard(SleepInhibitor& inhibitor, ErrorLog& log)
    : inhibitor_(inhibitor), log_(log) {}

void SleepGuard::operationStarted(Operation operation) {
    if (operation != Operation::TestCycle && operation != Operation::Upgrade) return;
    std::string error;
    if (inhibitor_.acquire(kWho, operation == Operation::Upgrade ? kUpgrading : kTesting, error)) {
        return;
    }
    if (failureLogged_) return;
    failureLogged_ = true;
    log_.LogError(kLogModule, kLogProcedure, 0, kNotHeld + error);
}

void SleepGuard::operationEnded(const OperationReport&) { inhibitor_.release(); }
