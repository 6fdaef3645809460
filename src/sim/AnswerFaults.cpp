#include "sim/AnswerFaults.h"

#include <algorithm>

bool AnswerFaults::apply(SimAnswer& answer) {
    // Every armed knob counts this answer, also when another knob drops it, so that each one
    // covers exactly the next answers it was armed for.
    const bool dropped = drop_ > 0;
    const bool delayed = delay_ > 0;
    const bool garbled = garble_ > 0;
    const bool truncated = truncate_ > 0;
    if (dropped) --drop_;
    if (delayed) --delay_;
    if (garbled) --garble_;
    if (truncated) --truncate_;
    if (dropped) return false;

    if (delayed) answer.delay += std::max(0.0, delaySeconds_);
    if (garbled && !answer.bytes.empty()) answer.bytes.back() ^= 0xFF;
    if (truncated) {
        const std::size_t missing = static_cast<std::size_t>(std::max(0, missing_));
        answer.bytes.resize(answer.bytes.size() > missing ? answer.bytes.size() - missing : 0);
    }
    return true;
}
