#pragma once

// Short waits that keep their length while an object of this class lives. Windows wakes a
// sleeping thread only on its timer tick, 15.6 ms unless a program asks for a finer one, so the
// link's 0.02 s and 0.03 s pauses and fast pacing's 2 ms polls would each last one or two ticks
// and an upgrade's thousands of them would add up to minutes. The object asks the system for a
// 1 ms tick (timeBeginPeriod of the system's winmm.dll) and gives it back when it ends: only
// while an operation runs, since a fine tick costs the whole computer power. Other systems
// sleep as long as asked already; there it does nothing.
class FineTimer {
public:
    FineTimer();
    ~FineTimer();
    FineTimer(const FineTimer&) = delete;
    FineTimer& operator=(const FineTimer&) = delete;

    // Whether the system granted the finer tick (false where none is needed or it was refused).
    bool raised() const { return raised_; }

private:
    bool raised_ = false;
};
