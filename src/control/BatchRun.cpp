#include "control/BatchRun.h"

#include "control/Controller.h"
#include "control/Operation.h"
#include "tracer/Station.h"

BatchSummary RunBatch(Controller& controller, const BatchOperation& operation,
                      BatchEvents& events) {
    BatchSummary summary;
    Station& station = controller.station();
    const auto cancelled = [&controller] { return controller.cancelled(); };
    std::string lastSerial;
    int number = 0;
    for (;;) {
        station.transactions.VT5Mode = false;
        const std::optional<Outcome> outcome = operation(lastSerial);
        if (outcome) {
            BatchUnit unit;
            unit.number = ++number;
            const auto& report = controller.lastReport();
            unit.serialNumber = report ? report->serialNumber : std::string();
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
        if (cancelled() || !events.moreToCome()) break;
        const auto next = WaitForNextTracer(
            station, lastSerial, [&events](TracerWait wait) { events.waiting(wait); }, cancelled);
        if (!next) break;
    }
    return summary;
}
