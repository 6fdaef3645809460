#include "firmware/TransferProgress.h"

#include "base/Clock.h"
#include "base/Panel.h"

#include <algorithm>

TransferProgress::TransferProgress(Panel& panel, Clock& clock, TransferPhase phase, long total)
    : panel_(panel), clock_(clock), phase_(phase), total_(total) {}

void TransferProgress::start() {
    timeLeft_.start(clock_.now());
    shown_ = 0;
}

void TransferProgress::show(long done) {
    done = std::clamp(done, 0L, total_);
    shown_ = done;
    panel_.showProgress(phase_, done, total_, timeLeft_.estimate(clock_.now(), done, total_));
}

void TransferProgress::showEvery(long done, long step) {
    done = std::clamp(done, 0L, total_);
    if (done - shown_ >= step || (done == total_ && shown_ != total_)) show(done);
}
