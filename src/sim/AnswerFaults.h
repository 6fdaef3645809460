#pragma once

#include "sim/SimTracer.h"

// Faults the cradle puts on the tracer's next answers: each knob applies to the next `count`
// answers the tracer gives (frames it leaves unanswered do not use them up).
class AnswerFaults {
public:
    void drop(int count) { drop_ = count; }
    void delay(int count, double seconds) {
        delay_ = count;
        delaySeconds_ = seconds;
    }
    // The last byte of the answer is changed, so a checksum no longer fits.
    void garble(int count) { garble_ = count; }
    void truncate(int count, int missingBytes) {
        truncate_ = count;
        missing_ = missingBytes;
    }

    // Applies the knobs to one answer; false when the answer is dropped.
    bool apply(SimAnswer& answer);

private:
    int drop_ = 0;
    int delay_ = 0;
    double delaySeconds_ = 0.0;
    int garble_ = 0;
    int truncate_ = 0;
    int missing_ = 1;
};
