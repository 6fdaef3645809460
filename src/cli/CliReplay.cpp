#include "cli/CliReplay.h"

#include "base/LocalTime.h"
#include "base/SteadyClock.h"
#include "base/VirtualClock.h"
#include "cli/CliRun.h"
#include "cli/CliTrace.h"
#include "cli/ConsolePanel.h"
#include "link/ReplayDriver.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace {

constexpr int kExitFollowed = 0;
constexpr int kExitDeparted = 1;

// A folder of its own under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const std::filesystem::path candidate = base / ("tracer-replay-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) path_ = candidate;
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void PrintVerdict(ConsolePanel& panel, const ReplayDriver& replay) {
    if (const auto& departure = replay.departure()) {
        panel.printEvent({{"event", "replay"},
                          {"followed", false},
                          {"line", departure->lineNumber},
                          {"trace", departure->trace},
                          {"program", departure->program}},
                         "Replay: the run departs from the trace at line " +
                             std::to_string(departure->lineNumber) + ".\n  trace:   " +
                             departure->trace + "\n  program: " + departure->program);
        return;
    }
    const std::string calls = std::to_string(replay.callsAnswered());
    if (replay.followedToEnd()) {
        panel.printEvent({{"event", "replay"}, {"followed", true}, {"calls", replay.callsAnswered()}},
                         "Replay: the run followed the trace to its end (" + calls + " calls).");
        return;
    }
    // The run ended before the trace did.
    const std::string next = "line " + std::to_string(replay.nextLine());
    panel.printEvent({{"event", "replay"},
                      {"followed", false},
                      {"line", replay.nextLine()},
                      {"trace", "(the trace goes on)"},
                      {"program", "(the run ended)"}},
                     "Replay: the run ended after " + calls + " of the trace's " +
                         std::to_string(replay.callsInTrace()) + " calls, before " + next + ".");
}

}  // namespace

int RunReplay(const CliRequest& request, std::ostream& out, std::istream& in,
              ConsolePanel& panel, const std::function<int(const std::string&)>& usageError) {
    const std::string& path = *request.replay;
    std::string error;
    std::optional<ReplayTrace> trace = ReadReplayTrace(path, error);
    if (!trace) return usageError("the trace " + path + " " + error + ".");
    const std::optional<CliTraceHeader> header = ParseCliTraceHeader(trace->header);
    if (!header) {
        return usageError("the trace " + path +
                          " is not of a tracer-cli operation (identify, restore, test or upgrade) "
                          "and cannot be replayed.");
    }
    if (header->repeat) {
        return usageError("the trace " + path + " is of a batch (--repeat); replay runs one operation.");
    }

    ScratchFolder scratch;
    if (scratch.path().empty()) return usageError("no temporary folder for the replay.");
    CliRequest replayed = request;
    replayed.replay.reset();
    replayed.operation = header->operation;
    replayed.pacing = header->pacing;
    replayed.virtualTime = true;
    replayed.panel.answer = header->answer;
    replayed.panel.interactive = false;  // a question left to the terminal is answered No
    if (header->operation == Operation::Upgrade) {
        const std::filesystem::path file = scratch.path() / std::filesystem::u8path(header->fileName);
        std::ofstream(file, std::ios::binary) << header->fileBytes;
        replayed.file = file.u8string();
        replayed.panel.file = replayed.file;
    }

    VirtualClock clock;
    SteadyClock realClock;
    ReplayDriver replay(std::move(*trace), clock);
    ReplayedLocalTime localTime(replay.localDates(), clock, header->localTime);
    ConsolePanel replayPanel(out, in, replayed.panel);
    RunCliOperation(replayed, replayPanel, clock, realClock, localTime, replay,
                    StationFolders(scratch.path()), header->productIdBase);
    PrintVerdict(panel, replay);
    return replay.followedToEnd() ? kExitFollowed : kExitDeparted;
}
