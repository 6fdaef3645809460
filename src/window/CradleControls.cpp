#include "window/CradleControls.h"

#include "sim/Scenarios.h"
#include "sim/SimCradle.h"

#include <algorithm>

namespace cradle {

const char* const Caption = "Virtual cradle";
const char* const kTracerGroup = "Tracer in the cradle";
const char* const kPutInCaption = "Put in cradle";
const char* const kUsbGroup = "USB";
const char* const kPlugInCaption = "Plug in";
const char* const kUnplugCaption = "Unplug";
const char* const kFaultGroup = "Fault";
const char* const kFaultLabel = "Fault";
const char* const kCountLabel = "How many";
const char* const kDelayLabel = "Delay";
const char* const kCallLabel = "Driver call";
const char* const kArmCaption = "Arm";
const char* const kReadyEvent = "Ready.";
const char* const kFirstScenario = "healthy";

const std::vector<FaultChoice>& FaultChoices() {
    static const std::vector<FaultChoice> choices{
        {Fault::Drop, "drop the next answers"},
        {Fault::Delay, "delay the next answers"},
        {Fault::Garble, "garble the next answers"},
        {Fault::Truncate, "truncate the next answers"},
        {Fault::FailCall, "fail the next driver calls"},
        {Fault::UnplugAfterFrames, "unplug after the next frames"},
    };
    return choices;
}

std::string PutIn(SimCradle& cradle, const std::string& scenario, double now) {
    if (LoadScenario(cradle, scenario, now)) return "In the cradle: " + scenario + ".";
    return "Unknown scenario: " + scenario + ".";
}

std::string SetPlugged(SimCradle& cradle, bool plugged) {
    cradle.setPlugged(plugged);
    return plugged ? "Interface plugged in." : "Interface unplugged.";
}

std::string Arm(SimCradle& cradle, const FaultRequest& request) {
    const int count = std::clamp(request.count, kMinCount, kMaxCount);
    const double delay = std::clamp(request.delaySeconds, kMinDelaySeconds, kMaxDelaySeconds);
    const char* label = "";
    for (const FaultChoice& choice : FaultChoices()) {
        if (choice.fault == request.fault) label = choice.label;
    }
    switch (request.fault) {
        case Fault::Drop: cradle.dropAnswers(count); break;
        case Fault::Delay: cradle.delayAnswers(count, delay); break;
        case Fault::Garble: cradle.garbleAnswers(count); break;
        case Fault::Truncate: cradle.truncateAnswers(count); break;
        case Fault::FailCall:
            cradle.failCall(request.call, count);
            return std::string("Armed: ") + DriverCallName(request.call) + " fails the next " +
                   std::to_string(count) + " time(s).";
        case Fault::UnplugAfterFrames:
            cradle.unplugAfterFrames(count);
            return "Armed: unplug after the next " + std::to_string(count) + " frame(s).";
    }
    return std::string("Armed: ") + label + " (" + std::to_string(count) + ").";
}

std::string kStateLine(const SimCradle& cradle, const std::string& event) {
    return event + (cradle.plugged() ? "  [plugged in]" : "  [unplugged]");
}

}  // namespace cradle
