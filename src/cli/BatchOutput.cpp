#include "cli/BatchOutput.h"

#include "cli/ConsolePanel.h"
#include "cli/TerminalText.h"
#include "control/Operation.h"

#include <string>

BatchOutput::BatchOutput(ConsolePanel& panel, std::function<bool()> afterUnit)
    : panel_(panel), afterUnit_(std::move(afterUnit)) {}

void BatchOutput::waiting(TracerWait wait) {
    const bool takeOut = wait == TracerWait::TakeOut;
    panel_.printEvent({{"event", "waiting"}, {"for", takeOut ? "take-out" : "put-in"}},
                      takeOut ? "Waiting for the tracer to be taken out of the cradle..."
                              : "Waiting for the next tracer...");
}

void BatchOutput::unitEnded(const BatchUnit& unit) {
    const std::string serial =
        unit.serialNumber.empty() ? "-" : TerminalText(unit.serialNumber, true);
    const char* verdict = VerdictWord(unit.outcome);
    panel_.printEvent({{"event", "unit"},
                       {"number", unit.number},
                       {"serial", unit.serialNumber},
                       {"result", verdict},
                       {"outcome", OutcomeName(unit.outcome)}},
                      "Unit " + std::to_string(unit.number) + ": " + serial + " " + verdict);
    if (afterUnit_) moreToCome_ = afterUnit_();
}

void BatchOutput::printSummary(const BatchSummary& s) {
    const int units = s.passed + s.failed;
    std::string text = "Batch: " + std::to_string(units) + (units == 1 ? " tracer, " : " tracers, ") +
                       std::to_string(s.passed) + " passed, " + std::to_string(s.failed) +
                       " failed";
    for (std::size_t i = 0; i < s.failedSerials.size(); ++i) {
        text += (i == 0 ? ": " : ", ") +
                (s.failedSerials[i].empty() ? std::string("-")
                                            : TerminalText(s.failedSerials[i], true));
    }
    panel_.printEvent({{"event", "summary"},
                       {"units", units},
                       {"passed", s.passed},
                       {"failed", s.failed},
                       {"failed_serials", s.failedSerials}},
                      text);
}
