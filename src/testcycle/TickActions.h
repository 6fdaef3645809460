#pragma once

#include "base/StatusBox.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

class Panel;
struct OperatorState;
struct Station;
struct TracerInfo;

// A tick of the test cycle is a list of small actions run in order by one guard loop: an action
// that fails unexpectedly (throws) is handled by the cycle's failure handler and the tick goes
// on with the action that follows it. An action ends the tick early by returning EndTick.
enum class TickFlow { Next, EndTick };
using TickAction = std::function<TickFlow()>;
using TickActions = std::vector<TickAction>;

// What the actions of a step see of the cycle.
struct CycleContext {
    Station& station;
    std::function<void()> failTest;    // the common ending of a failed cycle
    std::function<double()> nextPause; // the pseudo-random pause after programming, [0, 1) s
    std::function<void()> passed;      // the cycle has ended with PASS
};

// The parts of the station the actions of a step work on, captured by value into each action.
struct StepRefs {
    explicit StepRefs(CycleContext& cycle);
    CycleContext& cycle;
    Station& station;
    Panel& panel;
    TracerInfo& info;       // the header's TracerInfo
    OperatorState& operatorState;  // TestStep, ReadResult, ErrLine, ...
};

// A run-time error of a tick action; its text is the description the failure handler shows
// and logs.
class TickError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr const char* kSubscriptOutOfRange = "Subscript out of range";
constexpr const char* kOverflow = "Overflow";

// The actions of `parts`, one list after the other.
TickActions Joined(std::initializer_list<TickActions> parts);

// The element at `index`; an index outside the array is a run-time error of the action.
float& ElementAt(std::vector<float>& values, std::int64_t index);

// a + b as a 16-bit value; a result outside the 16-bit range is a run-time error.
std::int16_t Add16(std::int16_t a, std::int32_t b);

