/*
 * Supplies the cradle window's texts and carries out its actions on a SimCradle. PutIn, SetPlugged
 * and Arm each act on the cradle and return a sentence describing the event; kStateLine then joins
 * such a sentence with the cradle's current plug state. The functions keep no state of their own
 * between calls: what is armed or plugged in lives in the cradle passed to them.
 */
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
    // Arm looks its label up in this list, so the wording in the window and in the event sentence
    // stays the same.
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

const char* CallInPlainWords(DriverCall call) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a driver call added without a text.
    switch (call) {
        case DriverCall::ListDevicesCount: return "Count devices";
        case DriverCall::ListDevicesByIndex: return "Describe a device";
        case DriverCall::Open: return "Open device";
        case DriverCall::Close: return "Close device";
        case DriverCall::SetBaudRate: return "Set speed";
        case DriverCall::SetDataCharacteristics: return "Set data format";
        case DriverCall::SetFlowControl: return "Set flow control";
        case DriverCall::SetDtr: return "Raise DTR";
        case DriverCall::ClrDtr: return "Lower DTR";
        case DriverCall::SetRts: return "Raise RTS";
        case DriverCall::ClrRts: return "Lower RTS";
        case DriverCall::GetModemStatus: return "Read line status";
        case DriverCall::GetQueueStatus: return "Count waiting bytes";
        case DriverCall::Purge: return "Empty the queues";
        case DriverCall::Read: return "Read";
        case DriverCall::Write: return "Write";
        case DriverCall::Reload: return "Reload driver";
        case DriverCall::Rescan: return "Rescan USB";
        case DriverCall::SetLatencyTimer: return "Set latency timer";
        case DriverCall::SetTimeouts: return "Set time-outs";
        case DriverCall::SetVIDPID: return "Set product IDs";
    }
    // Reached only by a value that matches none of the cases.
    return "";
}

std::string PutIn(SimCradle& cradle, const std::string& scenario, double now) {
    // LoadScenario's result alone decides the sentence; a false result is reported as an unknown
    // name.
    if (LoadScenario(cradle, scenario, now)) return "In the cradle: " + scenario + ".";
    return "Unknown scenario: " + scenario + ".";
}

std::string SetPlugged(SimCradle& cradle, bool plugged) {
    cradle.setPlugged(plugged);
    return plugged ? "Interface plugged in." : "Interface unplugged.";
}

std::string Arm(SimCradle& cradle, const FaultRequest& request) {
    // Out-of-range input is pulled to the nearest limit instead of being refused, and the sentence
    // returned shows the clamped number: a count of 5000 is armed and reported as 1000, a count of
    // 0 as 1.
    const int count = std::clamp(request.count, kMinCount, kMaxCount);
    const double delay = std::clamp(request.delaySeconds, kMinDelaySeconds, kMaxDelaySeconds);
    const char* label = "";
    // A fault without a row in the list keeps the empty label.
    for (const FaultChoice& choice : FaultChoices()) {
        if (choice.fault == request.fault) label = choice.label;
    }
    switch (request.fault) {
        case Fault::Drop: cradle.dropAnswers(count); break;
        // Only this case passes the delay on; for the other faults it is clamped and then ignored.
        case Fault::Delay: cradle.delayAnswers(count, delay); break;
        case Fault::Garble: cradle.garbleAnswers(count); break;
        case Fault::Truncate: cradle.truncateAnswers(count); break;
        case Fault::FailCall:
            // The sentence names the call instead of using the label: Open with a count of 2 gives
            // "Armed: Open device fails the next 2 time(s)."
            cradle.failCall(request.call, count);
            return std::string("Armed: ") + CallInPlainWords(request.call) + " fails the next " +
                   std::to_string(count) + " time(s).";
        case Fault::UnplugAfterFrames:
            cradle.unplugAfterFrames(count);
            return "Armed: unplug after the next " + std::to_string(count) + " frame(s).";
    }
    // The four answer faults end here: Drop with a count of 3 gives "Armed: drop the next answers
    // (3)."
    return std::string("Armed: ") + label + " (" + std::to_string(count) + ").";
}

// The plug state is read from the cradle at the time of the call, not taken from the event text,
// so "Ready." becomes "Ready.  [plugged in]" or "Ready.  [unplugged]".
std::string kStateLine(const SimCradle& cradle, const std::string& event) {
    return event + (cradle.plugged() ? "  [plugged in]" : "  [unplugged]");
}

}  // namespace cradle
