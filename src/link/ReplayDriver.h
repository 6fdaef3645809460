#pragma once

#include "link/RecordingDriver.h"
#include "link/TraceEntry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class VirtualClock;

// A wire trace as TraceWriter wrote it.
struct ReplayTrace {
    std::string header;  // the first line: what was run
    struct Call {
        std::size_t lineNumber;  // 1 = the header
        std::string line;
        TraceEntry entry;
    };
    std::vector<Call> calls;
    std::vector<TraceLocalDate> localDates;  // the local dates the program read, in order
    bool truncated = false;  // the trace ends at its size limit, not with the run
};

// Reads a trace file (`path` is UTF-8); nothing with `error` set when it cannot be read or a
// line is not a trace line.
std::optional<ReplayTrace> ReadReplayTrace(const std::string& path, std::string& error);

// The answering half of ReplayDriver: the trace's answers in order.
class ReplayAnswers : public FtdiDriver {
public:
    ReplayAnswers(ReplayTrace trace, VirtualClock& clock);

    FT_STATUS FT_ListDevicesCount(std::uint32_t& count) override;
    FT_STATUS FT_ListDevicesByIndex(std::uint32_t index, char (&description)[256]) override;
    FT_STATUS FT_Open(int index, FT_HANDLE& handle) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baud) override;
    FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                        std::uint8_t stopBits, std::uint8_t parity) override;
    FT_STATUS FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flow, std::uint8_t xon,
                                std::uint8_t xoff) override;
    FT_STATUS FT_SetDtr(FT_HANDLE handle) override;
    FT_STATUS FT_ClrDtr(FT_HANDLE handle) override;
    FT_STATUS FT_SetRts(FT_HANDLE handle) override;
    FT_STATUS FT_ClrRts(FT_HANDLE handle) override;
    FT_STATUS FT_GetModemStatus(FT_HANDLE handle, std::uint32_t& status) override;
    FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& bytesWaiting) override;
    FT_STATUS FT_Purge(FT_HANDLE handle, std::uint32_t mask) override;
    FT_STATUS FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length,
                      std::uint32_t& bytesRead) override;
    FT_STATUS FT_Write(FT_HANDLE handle, const std::uint8_t* buffer, std::uint32_t length,
                       std::uint32_t& bytesWritten) override;
    FT_STATUS FT_Reload(std::uint16_t vendorId, std::uint16_t productId) override;
    FT_STATUS FT_Rescan() override;
    FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) override;
    FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                             std::uint32_t writeTimeoutMs) override;
    FT_STATUS FT_SetVIDPID(std::uint32_t vendorId, std::uint32_t productId) override;

    struct Departure {
        std::size_t lineNumber;
        std::string trace;    // the trace's line, or a note that the trace ended
        std::string program;  // the call the program made instead
    };
    const std::string& header() const { return trace_.header; }
    const std::optional<Departure>& departure() const { return departure_; }
    bool followedToEnd() const { return !departure_ && next_ == trace_.calls.size(); }
    bool truncated() const { return trace_.truncated; }
    std::size_t callsAnswered() const { return next_; }
    std::size_t callsInTrace() const { return trace_.calls.size(); }
    const std::vector<TraceLocalDate>& localDates() const { return trace_.localDates; }
    // The line of the trace's next call, 0 past the last.
    std::size_t nextLine() const {
        return next_ < trace_.calls.size() ? trace_.calls[next_].lineNumber : 0;
    }

    // The program's side of the call just answered (or not) is `asked`: a departure when it
    // differs from the trace.
    void check(const TraceEntry& asked);

private:
    // The entry that answers the call now, once the clock stands at its time; nullptr when the
    // run has left the trace (or gone past its end), and the call then fails.
    const TraceEntry* answer(DriverCall call);

    ReplayTrace trace_;
    VirtualClock& clock_;
    std::size_t next_ = 0;              // the next call of the trace
    std::optional<std::size_t> asked_;  // the call of the trace that answered the last one
    std::optional<Departure> departure_;
};

// A driver that answers from a wire trace, in virtual time: each call gets the answer of the
// next call of the trace, with the clock moved on to the time that call was made. The first call
// that differs from the trace (another call, other arguments, other bytes written, or a call
// past the trace's end) is the departure; from then on every call fails with FT_IO_ERROR.
struct ReplayAnswersHolder {
    ReplayAnswers answers;
};

class ReplayDriver : private ReplayAnswersHolder, public RecordingDriver {
public:
    ReplayDriver(ReplayTrace trace, VirtualClock& clock);

    using Departure = ReplayAnswers::Departure;
    // The trace's first line: what was run.
    const std::string& header() const { return answers.header(); }
    const std::optional<Departure>& departure() const { return answers.departure(); }
    // Every call of the trace was made, as recorded.
    bool followedToEnd() const { return answers.followedToEnd(); }
    // The trace ends at its size limit: the run could be followed only that far.
    bool truncated() const { return answers.truncated(); }
    std::size_t callsAnswered() const { return answers.callsAnswered(); }
    std::size_t callsInTrace() const { return answers.callsInTrace(); }
    std::size_t nextLine() const { return answers.nextLine(); }
    // The local dates the recorded run read, in order.
    const std::vector<TraceLocalDate>& localDates() const { return answers.localDates(); }
};
