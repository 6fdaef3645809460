#include "support/TranscriptRecorder.h"

#include "base/VirtualClock.h"

namespace {

std::string Handle(int number) { return "h" + std::to_string(number); }

// What the call gave back, as the transcript shows it.
std::string Results(const TraceEntry& e) {
    const std::string result = std::to_string(e.result);
    switch (e.call) {
        case DriverCall::ListDevicesCount: return "count=" + result;
        case DriverCall::ListDevicesByIndex:
            return "\"" + std::string(e.data.begin(), e.data.end()) + "\"";
        case DriverCall::Open: return Handle(static_cast<int>(e.result));
        case DriverCall::GetModemStatus: return "modem=" + result;
        case DriverCall::GetQueueStatus: return "waiting=" + result;
        case DriverCall::Read: return "got=" + result + " " + HexBytes(e.data.data(), e.data.size());
        case DriverCall::Write: return "written=" + result;
        default: return {};
    }
}

}  // namespace

std::string TranscriptLine(const TraceEntry& e) {
    std::string line = SecondsText(e.micros) + " " + DriverCallName(e.call);
    if (e.handle >= 0) line += " " + Handle(e.handle);
    for (std::uint64_t arg : e.args) line += " " + std::to_string(arg);
    if (e.call == DriverCall::Write) line += " " + HexBytes(e.bytes.data(), e.bytes.size());
    line += " -> " + std::to_string(e.status);
    const std::string results = Results(e);
    if (!results.empty()) line += " " + results;
    return line;
}

TranscriptRecorder::TranscriptRecorder(FtdiDriver& inner, VirtualClock& clock)
    : RecordingDriver(inner, [&clock] { return clock.nowMicros(); },
                      [this](const TraceEntry& entry) { lines_.push_back(TranscriptLine(entry)); }) {}

std::string TranscriptRecorder::text() const {
    std::string all;
    for (const std::string& line : lines_) all += line + "\n";
    return all;
}
