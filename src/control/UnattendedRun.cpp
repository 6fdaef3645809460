#include "control/UnattendedRun.h"

#include "control/Controller.h"

namespace {

Outcome LastOutcome(const Controller& controller) {
    const auto& report = controller.lastReport();
    return report ? report->outcome : Outcome::Aborted;
}

// Whether the tracer just identified is `lastSerial`.
bool IdentifiedAgain(const Controller& controller, const std::string& lastSerial) {
    const auto& identified = controller.lastReport();
    return !lastSerial.empty() && identified && identified->serialNumber == lastSerial;
}

}  // namespace

std::optional<Outcome> RunUnattended(Controller& controller, Operation operation,
                                     const TimerRun& runTimer, const std::string& lastSerial) {
    bool refused = false;
    switch (operation) {
        case Operation::Startup:
            controller.load();
            break;
        case Operation::TestCycle:
            controller.click(Button::TestTracer);
            if (runTimer) runTimer();
            break;
        case Operation::Upgrade:
            controller.click(Button::IdentifyTracer);
            if (controller.cancelled()) break;
            if (IdentifiedAgain(controller, lastSerial)) return std::nullopt;
            refused = !IsGoodOutcome(LastOutcome(controller)) ||
                      !controller.isEnabled(Button::UpgradeFirmware);
            if (refused) break;
            controller.click(Button::UpgradeFirmware);
            if (runTimer) runTimer();
            break;
        case Operation::Identify:
            controller.click(Button::IdentifyTracer);
            break;
        case Operation::RestoreComm:
            controller.click(Button::RestoreComm);
            break;
        case Operation::RefreshUSB:
            controller.click(Button::RefreshUSB);
            break;
        case Operation::RAMWrite:
            controller.click(Button::RAMWrite);
            break;
    }
    if (controller.cancelled()) {
        // The operation cut short is reported (and recorded) as interrupted.
        controller.endCancelled();
        return Outcome::Interrupted;
    }
    if (refused) return Outcome::Failed;
    return LastOutcome(controller);
}
