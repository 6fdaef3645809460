#pragma once

#include "control/Operation.h"
#include "platform/FineTimer.h"

#include <optional>

// Keeps the system's timer fine (FineTimer) from the start of every operation to its end, so
// that the link's short pauses and polls last as long as they say on every system.
class FineTimerGuard : public OperationListener {
public:
    void operationStarted(Operation operation) override;
    void operationEnded(const OperationReport& report) override;

    bool holding() const { return timer_.has_value(); }

private:
    std::optional<FineTimer> timer_;
};
