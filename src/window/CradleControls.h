#pragma once

#include "link/DriverCall.h"

#include <string>
#include <vector>

class SimCradle;

// What the demo's "Virtual cradle" window does, shared by the Qt and the Win32 window: its texts,
// the faults it can arm and what each of its buttons does to the simulated cradle. Each action
// returns the event the window's state line shows.
namespace cradle {

extern const char* const Caption;  // "Virtual cradle"
extern const char* const kTracerGroup;
extern const char* const kPutInCaption;
extern const char* const kUsbGroup;
extern const char* const kPlugInCaption;
extern const char* const kUnplugCaption;
extern const char* const kFaultGroup;
extern const char* const kFaultLabel;
extern const char* const kCountLabel;
extern const char* const kDelayLabel;
extern const char* const kCallLabel;
extern const char* const kArmCaption;
extern const char* const kReadyEvent;

// The scenario the demo starts with.
extern const char* const kFirstScenario;

// The names of the window's controls, the same in both windows: the Qt window's object names, the
// names the Win32 window finds its controls by.
namespace control {
constexpr const char* kTracerGroup = "tracerGroup";
constexpr const char* kScenarioList = "scenarioList";
constexpr const char* PutIn = "putIn";
constexpr const char* kUsbGroup = "usbGroup";
constexpr const char* kPlug = "plug";
constexpr const char* kUnplug = "unplug";
constexpr const char* kFaultGroup = "faultGroup";
constexpr const char* kFaultKind = "faultKind";
constexpr const char* kFaultCount = "faultCount";
constexpr const char* kFaultDelay = "faultDelay";
constexpr const char* kFaultCall = "faultCall";
constexpr const char* kArmFault = "armFault";
constexpr const char* kStateLine = "stateLine";
}  // namespace control

// What a screen reader calls the controls that have no caption of their own (the buttons and
// groups are called by their captions).
namespace spoken {
constexpr const char* kScenarioList = "Tracer to put in the cradle";
constexpr const char* kFaultKind = "Fault";
constexpr const char* kFaultCount = "How many";
constexpr const char* kFaultDelay = "Delay in seconds";
constexpr const char* kFaultCall = "Driver call";
constexpr const char* kStateLine = "Cradle state";
}  // namespace spoken

// A driver call in plain words, as the window lists it ("Open device", "Write", "Read").
const char* CallInPlainWords(DriverCall call);

enum class Fault { Drop, Delay, Garble, Truncate, FailCall, UnplugAfterFrames };

struct FaultChoice {
    Fault fault;
    const char* label;  // "drop the next answers", ...
};
// The faults in the order the window lists them.
const std::vector<FaultChoice>& FaultChoices();

// How many answers, calls or frames a fault lasts for, and the delay of a delayed answer.
constexpr int kMinCount = 1;
constexpr int kMaxCount = 1000;
constexpr double kMinDelaySeconds = 0.1;
constexpr double kMaxDelaySeconds = 10.0;
constexpr double kDelayStepSeconds = 0.5;
constexpr double kDefaultDelaySeconds = 2.0;

struct FaultRequest {
    Fault fault = Fault::Drop;
    int count = kMinCount;                       // clamped to [MinCount, MaxCount]
    double delaySeconds = kDefaultDelaySeconds;  // clamped to [MinDelay, MaxDelay]
    DriverCall call = kDriverCalls[0];          // the call that fails (FailCall)
};

// Puts the named scenario's tracer in the cradle at local time `now` (an OLE date).
std::string PutIn(SimCradle& cradle, const std::string& scenario, double now);
std::string SetPlugged(SimCradle& cradle, bool plugged);
std::string Arm(SimCradle& cradle, const FaultRequest& request);

// The state line: the last event and whether the interface is plugged in.
std::string kStateLine(const SimCradle& cradle, const std::string& event);

}  // namespace cradle
