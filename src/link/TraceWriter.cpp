#include "link/TraceWriter.h"

#include <chrono>
#include <filesystem>
#include <utility>

namespace {

const char* const kTruncatedKey = "\"truncated\":true";

// Microseconds of the monotonic clock.
std::int64_t SteadyMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::function<std::int64_t()> FromNow(std::function<std::int64_t()> nowMicros) {
    if (!nowMicros) nowMicros = &SteadyMicros;
    const std::int64_t start = nowMicros();
    return [nowMicros = std::move(nowMicros), start] { return nowMicros() - start; };
}

}  // namespace

TraceWriter::TraceWriter(std::unique_ptr<FtdiDriver> traced, const std::string& path,
                         std::function<std::int64_t()> nowMicros, std::uint64_t limitBytes)
    : TracedDriverHolder{std::move(traced)},
      RecordingDriver(*TracedDriverHolder::traced, FromNow(std::move(nowMicros)),
                      [this](const TraceEntry& entry) { writeLine(TraceLine(entry)); }),
      limitBytes_(limitBytes) {
    file_.open(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    open_ = file_.good();
}

void TraceWriter::writeHeader(const std::string& jsonObject) { writeLine(jsonObject); }

void TraceWriter::writeLocalTime(double date) { writeLine(LocalDateLine({date, nowMicros()})); }

void TraceWriter::writeLine(const std::string& line) {
    if (!open_ || truncated_) return;
    if (written_ + line.size() + 1 > limitBytes_) {
        truncated_ = true;
        const std::string last = std::string("{") + kTruncatedKey + ",\"limit_bytes\":" +
                                 std::to_string(limitBytes_) +
                                 ",\"note\":\"The trace stops here: it reached its size limit.\"}\n";
        file_ << last << std::flush;
        return;
    }
    file_ << line << '\n' << std::flush;
    written_ += line.size() + 1;
}

bool IsTruncationLine(const std::string& line) {
    return line.find(kTruncatedKey) != std::string::npos && line.find("\"call\"") == std::string::npos;
}
