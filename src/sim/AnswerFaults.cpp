#include "sim/AnswerFaults.h"

#include <algorithm>

bool AnswerFaults::apply(SimAnswer& answer) {
    if (drop_ > 0) {
        --drop_;
        return false;
    }
    if (delay_ > 0) {
        --delay_;
        answer.delay += std::max(0.0, delaySeconds_);
    }
    if (garble_ > 0) {
        --garble_;
        if (!answer.bytes.empty()) answer.bytes.back() ^= 0xFF;
    }
    if (truncate_ > 0) {
        --truncate_;
        const std::size_t missing = static_cast<std::size_t>(std::max(0, missing_));
        answer.bytes.resize(answer.bytes.size() > missing ? answer.bytes.size() - missing : 0);
    }
    return true;
}
