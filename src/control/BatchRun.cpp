#include "control/BatchRun.h"

#include "control/Controller.h"
#include "control/Operation.h"

BatchSummary RunBatch(Controller& controller, Operation operation, const TimerRun& runTimer,
                      BatchEvents& events) {
    BatchSummary summary;
    std::string lastSerial;
    int number = 0;
    for (;;) {
        controller.forgetTracer();
        const std::size_t reportsBefore = controller.reportCount();
        const std::optional<Outcome> outcome =
            RunUnattended(controller, operation, runTimer, lastSerial);
        if (outcome) {
            BatchUnit unit;
            unit.number = ++number;
            // The tracer is the one this unit's own report names (its record's row), never one
            // of a tracer before it.
            const auto& report = controller.lastReport();
            const bool reported = controller.reportCount() > reportsBefore && report;
            unit.serialNumber = reported ? report->serialNumber : std::string();
            unit.outcome = *outcome;
            if (IsGoodOutcome(unit.outcome)) {
                ++summary.passed;
            } else {
                ++summary.failed;
                summary.failedSerials.push_back(unit.serialNumber);
            }
            if (unit.outcome == Outcome::Interrupted) summary.interrupted = true;
            events.unitEnded(unit);
            if (!unit.serialNumber.empty()) lastSerial = unit.serialNumber;
        }
        if (controller.cancelled() || !events.moreToCome()) break;
        const auto next = controller.waitForNextTracer(
            lastSerial, [&events](TracerWait wait) { events.waiting(wait); });
        if (!next) break;
    }
    return summary;
}
