#pragma once

#include "control/NextTracer.h"
#include "control/UnattendedRun.h"

#include <string>
#include <vector>

class Controller;

// One tracer of a batch.
struct BatchUnit {
    int number = 0;            // 1 for the first tracer of the batch
    std::string serialNumber;  // empty when no tracer answered
    Outcome outcome = Outcome::Failed;
};

// How a batch went.
struct BatchSummary {
    int passed = 0;
    int failed = 0;
    std::vector<std::string> failedSerials;  // in the order they failed
    bool interrupted = false;                // Ctrl-C ended a tracer's operation part way
};

// What a batch tells its front end as it goes.
class BatchEvents {
public:
    virtual ~BatchEvents() = default;
    virtual void waiting(TracerWait wait) = 0;
    virtual void unitEnded(const BatchUnit& unit) = 0;
    // Whether another tracer may still come after the one that just ended (a simulated tray
    // in virtual time runs out); when not, the batch ends there.
    virtual bool moreToCome() { return true; }
};

// A production line's batch: runs the operation on the tracer in the cradle as RunUnattended
// does (`runTimer` runs the test timer), then waits for the next tracer (the cradle empty, then a
// tracer with another serial number) and runs it again, until the controller is cancelled
// (Ctrl-C) or no more tracers can come. A tracer put back is not counted. Each tracer starts as
// at a fresh start of the program: the frame lead learned from the tracer before is forgotten.
BatchSummary RunBatch(Controller& controller, Operation operation, const TimerRun& runTimer,
                      BatchEvents& events);
