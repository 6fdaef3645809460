#pragma once

#include "control/Operation.h"

#include <functional>
#include <optional>
#include <string>

class Controller;

// Runs the test timer until the operation going on on it has ended: the front end's own event
// loop, for the test cycle and the test run after an upgrade.
using TimerRun = std::function<void()>;

// Runs one operation as an operator at the window runs it, for a front end without one (the
// command line): start-up is the window's load, the others are their button's click. A test
// cycle goes on on the test timer, which `runTimer` runs. An upgrade first identifies the tracer
// and goes on only when that Identify Tracer succeeded and enabled Upgrade Firmware; its test run
// then goes on on the test timer.
//
// Returns how the operation ended: Interrupted once the run was cancelled, Failed for an upgrade
// that Identify did not enable, else the outcome of the controller's last report. Returns nothing
// when the Identify before an upgrade found the tracer `lastSerial` (the one just done, in a
// production line): a tracer put back is neither upgraded again nor counted.
std::optional<Outcome> RunUnattended(Controller& controller, Operation operation,
                                     const TimerRun& runTimer, const std::string& lastSerial = {});
