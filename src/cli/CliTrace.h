#pragma once

#include "base/LocalTime.h"
#include "cli/CliRequest.h"
#include "link/TraceEntry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TraceWriter;
class VirtualClock;

// The first line of a wire trace written by the command line: what a replay needs to run the
// same operation the same way (the operation, the pacing, the answers to questions, the
// cradles' product IDs, the local time at the start, and an upgrade's firmware file itself).
struct CliTraceHeader {
    Operation operation = Operation::Identify;
    bool repeat = false;
    Pacing pacing = Pacing::Standard;
    ConsolePanel::Answer answer = ConsolePanel::Answer::Ask;
    std::uint16_t productIdBase = 0x6001;
    double localTime = 0.0;  // OLE date at the start of the run
    std::string fileName;    // upgrade: the firmware file's name, and its bytes
    std::string fileBytes;
};

// The header of `request` (with the pacing the settings gave it) as one JSON line; nothing with
// `error` set when the upgrade's file cannot be read.
std::optional<std::string> CliTraceHeaderLine(const CliRequest& request,
                                              std::uint16_t productIdBase, double localTime,
                                              std::string& error);
// The header read back; nothing when the line is not the header of a command-line operation
// (a trace of the window, or not a trace at all).
std::optional<CliTraceHeader> ParseCliTraceHeader(const std::string& line);

// The local time of a traced run: each date the program reads is also written to the trace, so
// that its replay writes the same dates to the tracer.
class TracedLocalTime : public LocalTime {
public:
    TracedLocalTime(LocalTime& inner, TraceWriter& writer) : inner_(inner), writer_(writer) {}
    double now() override;

private:
    LocalTime& inner_;
    TraceWriter& writer_;
};

// The local time of a replay: the date the recorded run read nearest in time (among reads
// equally near, the first not given yet): as it was when read at that moment, else moved on by
// the time between them. Reads are
// matched by time, not counted, so that a read the recording made and the replay does not (an
// error-log entry of the recording's system) shifts nothing.
class ReplayedLocalTime : public LocalTime {
public:
    ReplayedLocalTime(std::vector<TraceLocalDate> dates, VirtualClock& clock, double startDate)
        : dates_(std::move(dates)), clock_(clock), startDate_(startDate) {}
    double now() override;

private:
    std::vector<TraceLocalDate> dates_;
    std::size_t next_ = 0;  // the first read not given yet
    VirtualClock& clock_;
    double startDate_;
};
