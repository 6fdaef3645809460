#include "cli/CliTrace.h"

#include "base/ErrorLog.h"
#include "base/VirtualClock.h"
#include "link/TraceWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

const char* const kTraceKind = "tracer wire trace";
const char* const kProgram = "tracer-cli";

const std::pair<Operation, const char*> kOperationWords[] = {
    {Operation::Identify, "identify"},
    {Operation::RestoreComm, "restore"},
    {Operation::TestCycle, "test"},
    {Operation::Upgrade, "upgrade"},
};

const char* AnswerWord(ConsolePanel::Answer answer) {
    switch (answer) {
        case ConsolePanel::Answer::Yes: return "yes";
        case ConsolePanel::Answer::No: return "no";
        case ConsolePanel::Answer::Ask: break;
    }
    return "ask";
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::optional<std::string> FromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        std::istringstream digits(hex.substr(i, 2));
        if (!(digits >> std::hex >> value)) return std::nullopt;
        bytes += static_cast<char>(value);
    }
    return bytes;
}

}  // namespace

std::optional<std::string> CliTraceHeaderLine(const CliRequest& request,
                                              std::uint16_t productIdBase, double localTime,
                                              std::string& error) {
    nlohmann::ordered_json header;
    header["trace"] = kTraceKind;
    header["program"] = kProgram;
    header["version"] = ProgramVersionText();
    for (const auto& [operation, word] : kOperationWords) {
        if (request.operation == operation) header["operation"] = word;
    }
    header["repeat"] = request.repeat;
    header["pacing"] = request.pacing == Pacing::Fast ? "fast" : "standard";
    header["answer"] = AnswerWord(request.panel.answer);
    header["product_id_base"] = productIdBase;
    header["local_time"] = localTime;
    if (request.operation == Operation::Upgrade) {
        const std::filesystem::path file = std::filesystem::u8path(request.file);
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = request.file + " cannot be read for the trace.";
            return std::nullopt;
        }
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        header["file"] = file.filename().u8string();
        header["file_hex"] = Hex(bytes);
    }
    return header.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<CliTraceHeader> ParseCliTraceHeader(const std::string& line) {
    try {
        const nlohmann::json json = nlohmann::json::parse(line);
        if (json.value("trace", "") != kTraceKind || json.value("program", "") != kProgram) {
            return std::nullopt;
        }
        CliTraceHeader header;
        const std::string word = json.value("operation", "");
        bool known = false;
        for (const auto& [operation, name] : kOperationWords) {
            if (word == name) {
                header.operation = operation;
                known = true;
            }
        }
        if (!known) return std::nullopt;
        header.repeat = json.value("repeat", false);
        header.pacing = json.value("pacing", "") == "fast" ? Pacing::Fast : Pacing::Standard;
        const std::string answer = json.value("answer", "");
        header.answer = answer == "yes"  ? ConsolePanel::Answer::Yes
                        : answer == "no" ? ConsolePanel::Answer::No
                                         : ConsolePanel::Answer::Ask;
        header.productIdBase = json.value("product_id_base", std::uint16_t{0x6001});
        header.localTime = json.value("local_time", 0.0);
        if (header.operation == Operation::Upgrade) {
            header.fileName = json.value("file", "firmware.hex");
            const std::optional<std::string> bytes = FromHex(json.value("file_hex", ""));
            if (!bytes) return std::nullopt;
            header.fileBytes = *bytes;
        }
        return header;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

double TracedLocalTime::now() {
    const double date = inner_.now();
    writer_.writeLocalTime(date);
    return date;
}

double ReplayedLocalTime::now() {
    constexpr double kSecondsADay = 86400.0;
    constexpr std::int64_t kSameMomentMicros = 500000;
    const std::int64_t at = clock_.nowMicros();
    if (dates_.empty()) return startDate_ + static_cast<double>(at) / 1e6 / kSecondsADay;
    const auto distance = [at](const TraceLocalDate& read) {
        return read.micros > at ? read.micros - at : at - read.micros;
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < dates_.size(); ++i) {
        const std::int64_t d = distance(dates_[i]);
        const std::int64_t bestDistance = distance(dates_[best]);
        if (d < bestDistance || (d == bestDistance && best < next_ && i >= next_)) best = i;
    }
    next_ = std::max(next_, best + 1);
    const TraceLocalDate& read = dates_[best];
    // A read at the recorded moment (a real-time recording's clock runs a little ahead of the
    // replay's) gets the very date recorded, which the frames may carry.
    if (distance(read) <= kSameMomentMicros) return read.date;
    return read.date + static_cast<double>(at - read.micros) / 1e6 / kSecondsADay;
}
