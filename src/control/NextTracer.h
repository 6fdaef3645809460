#pragma once

#include <functional>
#include <optional>
#include <string>

struct Station;

// The two waits between one tracer of a production line and the next.
enum class TracerWait {
    TakeOut,  // for the tracer in the cradle to be taken out
    PutIn,    // for the next tracer to be put in
};

// Waits for the next tracer of a production line: first for the cradle to be empty, then for a
// tracer whose serial number is not `lastSerial` (a tracer put back is not the next one). The
// cradle is looked at by reading the tracer's header every LookEvery seconds, which changes
// nothing on the tracer. `onWait` is told as each wait begins. Returns the serial number of the
// tracer found, or nothing once `cancelled` says so.
std::optional<std::string> WaitForNextTracer(Station& station, const std::string& lastSerial,
                                             const std::function<void(TracerWait)>& onWait,
                                             const std::function<bool()>& cancelled);

namespace next_tracer {
constexpr double kLookEvery = 2.0;  // seconds from one look to the next
}
