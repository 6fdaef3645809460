#pragma once

#include "control/Operation.h"

#include <string>

class ErrorLog;
class SleepInhibitor;

// Holds off the computer's sleep from the start of a test cycle or an upgrade to its end,
// however it ends (its own end, a failure, Ctrl-C, Exit). A system that cannot hold sleep off
// is noted once in the error log, and the operations go on without it.
class SleepGuard : public OperationListener {
public:
    static constexpr const char* kWho = "Tracer Utility";

    SleepGuard(SleepInhibitor& inhibitor, ErrorLog& log);

    void operationStarted(Operation operation) override;
    void operationEnded(const OperationReport& report) override;

private:
    SleepInhibitor& inhibitor_;
    ErrorLog& log_;
    bool failureLogged_ = false;
};
