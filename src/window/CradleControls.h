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
extern const char* const TracerGroup;
extern const char* const PutInCaption;
extern const char* const UsbGroup;
extern const char* const PlugInCaption;
extern const char* const UnplugCaption;
extern const char* const FaultGroup;
extern const char* const FaultLabel;
extern const char* const CountLabel;
extern const char* const DelayLabel;
extern const char* const CallLabel;
extern const char* const ArmCaption;
extern const char* const ReadyEvent;

// The scenario the demo starts with.
extern const char* const FirstScenario;

// The names of the window's controls, the same in both windows: the Qt window's object names, the
// names the Win32 window finds its controls by.
namespace control {
constexpr const char* TracerGroup = "tracerGroup";
constexpr const char* ScenarioList = "scenarioList";
constexpr const char* PutIn = "putIn";
constexpr const char* UsbGroup = "usbGroup";
constexpr const char* Plug = "plug";
constexpr const char* Unplug = "unplug";
constexpr const char* FaultGroup = "faultGroup";
constexpr const char* FaultKind = "faultKind";
constexpr const char* FaultCount = "faultCount";
constexpr const char* FaultDelay = "faultDelay";
constexpr const char* FaultCall = "faultCall";
constexpr const char* ArmFault = "armFault";
constexpr const char* StateLine = "stateLine";
}  // namespace control

enum class Fault { Drop, Delay, Garble, Truncate, FailCall, UnplugAfterFrames };

struct FaultChoice {
    Fault fault;
    const char* label;  // "drop the next answers", ...
};
// The faults in the order the window lists them.
const std::vector<FaultChoice>& FaultChoices();

// How many answers, calls or frames a fault lasts for, and the delay of a delayed answer.
constexpr int MinCount = 1;
constexpr int MaxCount = 1000;
constexpr double MinDelaySeconds = 0.1;
constexpr double MaxDelaySeconds = 10.0;
constexpr double DelayStepSeconds = 0.5;
constexpr double DefaultDelaySeconds = 2.0;

struct FaultRequest {
    Fault fault = Fault::Drop;
    int count = MinCount;                       // clamped to [MinCount, MaxCount]
    double delaySeconds = DefaultDelaySeconds;  // clamped to [MinDelay, MaxDelay]
    DriverCall call = kDriverCalls[0];          // the call that fails (FailCall)
};

// Puts the named scenario's tracer in the cradle at local time `now` (an OLE date).
std::string PutIn(SimCradle& cradle, const std::string& scenario, double now);
std::string SetPlugged(SimCradle& cradle, bool plugged);
std::string Arm(SimCradle& cradle, const FaultRequest& request);

// The state line: the last event and whether the interface is plugged in.
std::string StateLine(const SimCradle& cradle, const std::string& event);

}  // namespace cradle
