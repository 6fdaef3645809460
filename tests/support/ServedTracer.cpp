#include "support/ServedTracer.h"

#include "base/OleDate.h"
#include "sim/Scenarios.h"

ServedTracer::ServedTracer(const std::string& scenario)
    : localTime_(idle_, OleDate::fromParts({2026, 6, 15, 10, 0, 0})), cradle_(idle_) {
    loaded_ = LoadScenario(cradle_, scenario, localTime_.now());
}

bool ServedTracer::serve() {
    if (!loaded_) return false;
    if (!rig_) rig_ = std::make_unique<PtyCradleRig>(cradle_.stream());
    return rig_->ok();
}
