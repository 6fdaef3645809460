#include "cli/HistoryOutput.h"

#include "cli/ConsolePanel.h"
#include "cli/TerminalText.h"
#include "record/ServiceRecord.h"

#include <string>

namespace {

std::string Revisions(const ServiceEntry& e) {
    if (e.firmwareAfter.empty() || e.firmwareAfter == e.firmwareBefore) return e.firmwareBefore;
    return (e.firmwareBefore.empty() ? std::string("?") : e.firmwareBefore) + " -> " +
           e.firmwareAfter;
}

std::string Line(const ServiceEntry& e) {
    std::string line;
    for (const std::string& field : {e.time, e.operation, e.serialNumber, e.result, Revisions(e),
                                     e.reason}) {
        if (!line.empty()) line += "  ";
        line += field.empty() ? std::string("-") : TerminalText(field, true);
    }
    return line;
}

}  // namespace

void PrintServiceEntry(ConsolePanel& panel, const ServiceEntry& entry) {
    nlohmann::ordered_json event = {{"event", "record"}};
    for (const ServiceColumn& column : RecordColumns(!entry.simulated.empty())) {
        event[column.key] = entry.*column.field;
    }
    panel.printEvent(event, Line(entry));
}
