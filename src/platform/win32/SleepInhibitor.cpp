#include "platform/SleepInhibitor.h"

#include <windows.h>

// The execution state belongs to the thread that sets it: acquire and release are called on the
// thread that runs the operations.
struct SleepInhibitor::Impl {
    bool held = false;
};

SleepInhibitor::SleepInhibitor() : d_(std::make_unique<Impl>()) {}

SleepInhibitor::~SleepInhibitor() { release(); }

bool SleepInhibitor::held() const { return d_->held; }

bool SleepInhibitor::acquire(const std::string&, const std::string&, std::string& error) {
    if (d_->held) return true;
    if (::SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) == 0) {
        error = "SetThreadExecutionState failed";
        return false;
    }
    d_->held = true;
    return true;
}

void SleepInhibitor::release() {
    if (!d_->held) return;
    ::SetThreadExecutionState(ES_CONTINUOUS);
    d_->held = false;
}
