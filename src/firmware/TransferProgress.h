#pragma once

#include "base/TimeLeft.h"

class Clock;
class Panel;

// The progress indicator of one transfer of a firmware load (the block upload, the read-back):
// which one it is, how much of it is done and, from the rate of its recent past, the time it
// still needs.
class TransferProgress {
public:
    TransferProgress(Panel& panel, Clock& clock, TransferPhase phase, long total);

    // Starts (or starts over) the measurement at nothing done.
    void start();
    // Shows `done` of the total with the time left.
    void show(long done);
    // Shows `done` when it has moved on by at least `step` since last shown, or reached the end.
    void showEvery(long done, long step);

private:
    Panel& panel_;
    Clock& clock_;
    TransferPhase phase_;
    long total_;
    long shown_ = 0;
    TimeLeft timeLeft_;
};
