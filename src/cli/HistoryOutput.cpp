#include "cli/HistoryOutput.h"

#include "cli/ConsolePanel.h"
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
        line += field.empty() ? std::string("-") : field;
    }
    return line;
}

}  // namespace

void PrintServiceHistory(ConsolePanel& panel, const ServiceHistory& history) {
    for (const ServiceEntry& entry : history.entries) {
        nlohmann::ordered_json event = {{"event", "record"}};
        for (const ServiceColumn& column : ServiceColumns()) event[column.key] = entry.*column.field;
        panel.printEvent(event, Line(entry));
    }
}
