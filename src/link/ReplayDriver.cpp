#include "link/ReplayDriver.h"

#include "base/VirtualClock.h"
#include "link/TraceWriter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

// Handles given out are these numbers, so that they never look like a real address.
constexpr std::uintptr_t kHandleBase = 0x7A000;

const char* const kTraceEnded = "(the trace ends here)";

}  // namespace

std::optional<ReplayTrace> ReadReplayTrace(const std::string& path, std::string& error) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return std::nullopt;
    }
    ReplayTrace trace;
    std::string line;
    std::size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
            trace.header = line;
            continue;
        }
        if (line.empty()) continue;
        if (IsTruncationLine(line)) {
            trace.truncated = true;
            break;
        }
        TraceLocalDate read;
        if (ParseLocalDateLine(line, read)) {
            trace.localDates.push_back(read);
            continue;
        }
        TraceEntry entry;
        std::string why;
        if (!ParseTraceLine(line, entry, why)) {
            error = "line " + std::to_string(number) + " is not a driver call: " + why;
            return std::nullopt;
        }
        trace.calls.push_back({number, line, std::move(entry)});
    }
    if (number == 0) {
        error = "is empty";
        return std::nullopt;
    }
    return trace;
}

ReplayAnswers::ReplayAnswers(ReplayTrace trace, VirtualClock& clock)
    : trace_(std::move(trace)), clock_(clock) {}

const TraceEntry* ReplayAnswers::answer(DriverCall call) {
    asked_.reset();
    if (departure_ || next_ >= trace_.calls.size()) return nullptr;
    const TraceEntry& entry = trace_.calls[next_].entry;
    if (entry.call != call) return nullptr;
    if (entry.micros > clock_.nowMicros()) {
        clock_.advance(static_cast<double>(entry.micros - clock_.nowMicros()) / 1e6);
    }
    asked_ = next_++;
    return &entry;
}

void ReplayAnswers::check(const TraceEntry& asked) {
    if (departure_) return;
    if (asked_ && trace_.calls[*asked_].entry.sameRequest(asked)) return;
    // Past the end of a trace cut short nothing can be compared: the run followed it that far.
    if (!asked_ && next_ >= trace_.calls.size() && trace_.truncated) return;
    const std::size_t index = asked_ ? *asked_ : next_;
    Departure departure;
    if (index < trace_.calls.size()) {
        departure.lineNumber = trace_.calls[index].lineNumber;
        departure.trace = trace_.calls[index].line;
    } else {
        departure.lineNumber = trace_.calls.empty() ? 2 : trace_.calls.back().lineNumber + 1;
        departure.trace = kTraceEnded;
    }
    departure.program = TraceLine(asked, false);
    departure_ = std::move(departure);
}

FT_STATUS ReplayAnswers::FT_ListDevicesCount(std::uint32_t& count) {
    const TraceEntry* e = answer(DriverCall::ListDevicesCount);
    if (e == nullptr) return ft::IO_ERROR;
    count = static_cast<std::uint32_t>(e->result);
    return e->status;
}

FT_STATUS ReplayAnswers::FT_ListDevicesByIndex(std::uint32_t, char (&description)[256]) {
    const TraceEntry* e = answer(DriverCall::ListDevicesByIndex);
    if (e == nullptr) return ft::IO_ERROR;
    const std::size_t length = std::min(e->data.size(), sizeof description - 1);
    std::memcpy(description, e->data.data(), length);
    description[length] = '\0';
    return e->status;
}

FT_STATUS ReplayAnswers::FT_Open(int, FT_HANDLE& handle) {
    const TraceEntry* e = answer(DriverCall::Open);
    if (e == nullptr) return ft::IO_ERROR;
    handle = e->result == 0 ? nullptr
                            : reinterpret_cast<FT_HANDLE>(kHandleBase +
                                                          static_cast<std::uintptr_t>(e->result));
    return e->status;
}

#define TRACER_REPLAY_STATUS(call)                       \
    const TraceEntry* e = answer(call);                  \
    return e == nullptr ? ft::IO_ERROR : e->status

FT_STATUS ReplayAnswers::FT_Close(FT_HANDLE) { TRACER_REPLAY_STATUS(DriverCall::Close); }
FT_STATUS ReplayAnswers::FT_SetBaudRate(FT_HANDLE, std::uint32_t) {
    TRACER_REPLAY_STATUS(DriverCall::SetBaudRate);
}
FT_STATUS ReplayAnswers::FT_SetDataCharacteristics(FT_HANDLE, std::uint8_t, std::uint8_t,
                                                   std::uint8_t) {
    TRACER_REPLAY_STATUS(DriverCall::SetDataCharacteristics);
}
FT_STATUS ReplayAnswers::FT_SetFlowControl(FT_HANDLE, std::uint16_t, std::uint8_t, std::uint8_t) {
    TRACER_REPLAY_STATUS(DriverCall::SetFlowControl);
}
FT_STATUS ReplayAnswers::FT_SetDtr(FT_HANDLE) { TRACER_REPLAY_STATUS(DriverCall::SetDtr); }
FT_STATUS ReplayAnswers::FT_ClrDtr(FT_HANDLE) { TRACER_REPLAY_STATUS(DriverCall::ClrDtr); }
FT_STATUS ReplayAnswers::FT_SetRts(FT_HANDLE) { TRACER_REPLAY_STATUS(DriverCall::SetRts); }
FT_STATUS ReplayAnswers::FT_ClrRts(FT_HANDLE) { TRACER_REPLAY_STATUS(DriverCall::ClrRts); }
FT_STATUS ReplayAnswers::FT_Purge(FT_HANDLE, std::uint32_t) { TRACER_REPLAY_STATUS(DriverCall::Purge); }
FT_STATUS ReplayAnswers::FT_Reload(std::uint16_t, std::uint16_t) {
    TRACER_REPLAY_STATUS(DriverCall::Reload);
}
FT_STATUS ReplayAnswers::FT_Rescan() { TRACER_REPLAY_STATUS(DriverCall::Rescan); }
FT_STATUS ReplayAnswers::FT_SetLatencyTimer(FT_HANDLE, std::uint8_t) {
    TRACER_REPLAY_STATUS(DriverCall::SetLatencyTimer);
}
FT_STATUS ReplayAnswers::FT_SetTimeouts(FT_HANDLE, std::uint32_t, std::uint32_t) {
    TRACER_REPLAY_STATUS(DriverCall::SetTimeouts);
}
FT_STATUS ReplayAnswers::FT_SetVIDPID(std::uint32_t, std::uint32_t) {
    TRACER_REPLAY_STATUS(DriverCall::SetVIDPID);
}

#undef TRACER_REPLAY_STATUS

FT_STATUS ReplayAnswers::FT_GetModemStatus(FT_HANDLE, std::uint32_t& status) {
    const TraceEntry* e = answer(DriverCall::GetModemStatus);
    if (e == nullptr) return ft::IO_ERROR;
    status = static_cast<std::uint32_t>(e->result);
    return e->status;
}

FT_STATUS ReplayAnswers::FT_GetQueueStatus(FT_HANDLE, std::uint32_t& bytesWaiting) {
    const TraceEntry* e = answer(DriverCall::GetQueueStatus);
    if (e == nullptr) return ft::IO_ERROR;
    bytesWaiting = static_cast<std::uint32_t>(e->result);
    return e->status;
}

FT_STATUS ReplayAnswers::FT_Read(FT_HANDLE, std::uint8_t* buffer, std::uint32_t length,
                                 std::uint32_t& bytesRead) {
    bytesRead = 0;
    const TraceEntry* e = answer(DriverCall::Read);
    if (e == nullptr) return ft::IO_ERROR;
    const std::size_t copied = buffer == nullptr ? 0 : std::min<std::size_t>(e->data.size(), length);
    if (copied > 0) std::memcpy(buffer, e->data.data(), copied);
    bytesRead = static_cast<std::uint32_t>(std::min<std::uint64_t>(e->result, length));
    return e->status;
}

FT_STATUS ReplayAnswers::FT_Write(FT_HANDLE, const std::uint8_t*, std::uint32_t length,
                                  std::uint32_t& bytesWritten) {
    bytesWritten = 0;
    const TraceEntry* e = answer(DriverCall::Write);
    if (e == nullptr) return ft::IO_ERROR;
    bytesWritten = static_cast<std::uint32_t>(std::min<std::uint64_t>(e->result, length));
    return e->status;
}

ReplayDriver::ReplayDriver(ReplayTrace trace, VirtualClock& clock)
    : ReplayAnswersHolder{ReplayAnswers(std::move(trace), clock)},
      RecordingDriver(answers, [&clock] { return clock.nowMicros(); },
                      [this](const TraceEntry& asked) { answers.check(asked); }) {}
