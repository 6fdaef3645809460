#include "cli/HistoryOutput.h"

#include "cli/ConsolePanel.h"
#include "cli/TerminalText.h"
#include "record/ServiceRecord.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

// The columns that hold figures: JSON gives them as numbers.
bool IsFigure(std::string ServiceEntry::*field) {
    return field == &ServiceEntry::hexSize || field == &ServiceEntry::batteryRemaining ||
           field == &ServiceEntry::readings || field == &ServiceEntry::durationSeconds;
}

// Whether `text` is a number as the record writes one: digits, with a point and more digits
// after them, a minus sign in front allowed.
bool IsRecordNumber(const std::string& text) {
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    std::size_t at = (!text.empty() && text[0] == '-') ? 1 : 0;
    const std::size_t intStart = at;
    while (at < text.size() && digit(text[at])) ++at;
    if (at == intStart) return false;
    if (at == text.size()) return true;
    if (text[at] != '.') return false;
    const std::size_t fracStart = ++at;
    while (at < text.size() && digit(text[at])) ++at;
    return at > fracStart && at == text.size();
}

// A cell in JSON: a figure as a number (an empty one as null), every other column as its text.
// A figure edited into something that is not a number stays text, so that nothing is lost.
nlohmann::ordered_json JsonCell(std::string ServiceEntry::*field, const std::string& text) {
    if (!IsFigure(field)) return text;
    if (text.empty()) return nullptr;
    if (!IsRecordNumber(text)) return text;
    return nlohmann::ordered_json::parse(text);
}

std::string Revisions(const ServiceEntry& e) {
    if (e.firmwareAfter.empty() || e.firmwareAfter == e.firmwareBefore) return e.firmwareBefore;
    return (e.firmwareBefore.empty() ? std::string("?") : e.firmwareBefore) + " -> " +
           e.firmwareAfter;
}

std::string Line(const ServiceEntry& e, bool withStation) {
    std::vector<std::string> fields = {e.time, e.operation, e.serialNumber, e.result, Revisions(e),
                                       e.reason};
    if (withStation) fields.insert(fields.begin() + 1, e.station);
    std::string line;
    for (const std::string& field : fields) {
        if (!line.empty()) line += "  ";
        line += field.empty() ? std::string("-") : TerminalText(field, true);
    }
    return line;
}

}  // namespace

void PrintServiceEntry(ConsolePanel& panel, const ServiceEntry& entry, bool withStation) {
    nlohmann::ordered_json event = {{"event", "record"}};
    for (const ServiceColumn& column : RecordColumns(!entry.simulated.empty())) {
        event[column.key] = JsonCell(column.field, entry.*column.field);
    }
    panel.printEvent(event, Line(entry, withStation));
}
