#pragma once

#include "link/RecordingDriver.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

// The driver's half of the owned driver that TraceWriter records; constructed before it.
struct TracedDriverHolder {
    std::unique_ptr<FtdiDriver> traced;
};

// The wire trace: a driver in front of another that writes every call to a file, one JSON line
// each (TraceLine), after a first line that says what was run (writeHeader). Each line is on
// the disk when the call returns, so a trace is whole up to a hang or a crash. The file stops
// growing near `limitBytes`: a last line {"truncated":true,...} says so and the calls after it
// go unrecorded. Times count from the writer's creation, in the clock `nowMicros` reads (a
// monotonic clock by default).
class TraceWriter : private TracedDriverHolder, public RecordingDriver {
public:
    static constexpr std::uint64_t kDefaultLimitBytes = 50ull * 1024 * 1024;

    TraceWriter(std::unique_ptr<FtdiDriver> traced, const std::string& path,
                std::function<std::int64_t()> nowMicros = {},
                std::uint64_t limitBytes = kDefaultLimitBytes);
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // The file is open for writing (`path` is UTF-8).
    bool ok() const { return open_; }
    // Gives the traced driver back, for a writer whose file could not be opened: the writer
    // must not be used afterwards.
    std::unique_ptr<FtdiDriver> takeTraced() { return std::move(TracedDriverHolder::traced); }

    // The first line: a JSON object naming what was run (see ReplayDriver::header).
    void writeHeader(const std::string& jsonObject);
    // A line of its own between the calls: the local date the program read at that moment (an
    // OLE date), which a replay gives the program again in the same order.
    void writeLocalTime(double date);

private:
    void writeLine(const std::string& line);

    std::ofstream file_;
    bool open_ = false;
    std::uint64_t written_ = 0;
    std::uint64_t limitBytes_;
    bool truncated_ = false;
};

// Whether the line is the one a TraceWriter ends a trace with when it reached its size limit.
bool IsTruncationLine(const std::string& line);
