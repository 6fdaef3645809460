#pragma once

#include "control/BatchRun.h"

#include <functional>

class ConsolePanel;

// What a production-line batch shows on the command line: the waits for the next tracer, each
// tracer's result and, at the end, the summary. `afterUnit` runs after each tracer's result
// (the simulated technician sees it there) and says whether another tracer may still come.
class BatchOutput : public BatchEvents {
public:
    BatchOutput(ConsolePanel& panel, std::function<bool()> afterUnit);

    void waiting(TracerWait wait) override;
    void unitEnded(const BatchUnit& unit) override;
    bool moreToCome() override { return moreToCome_; }

    void printSummary(const BatchSummary& summary);

private:
    ConsolePanel& panel_;
    std::function<bool()> afterUnit_;
    bool moreToCome_ = true;
};
