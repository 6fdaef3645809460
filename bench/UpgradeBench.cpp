// Speed of a whole firmware upgrade (backup, load mode, block upload, read-back, reboot) against
// the simulated tracer:
//  1. real time of a 31,872-byte upgrade in virtual time (goal: under 0.5 s);
//  2. a 25,600-byte upgrade in virtual time, in standard and in fast pacing, with the cradle's
//     USB chip at its default latency timer (16 ms) and at 1 ms, against the physical limit
//     (goal: fast pacing at 1 ms at most 1.15 times the limit);
//  3. the same upgrade at the real 14400-baud timing on the steady clock:
//     - standard pacing at 16 ms: its wall time against the same upgrade's duration in virtual
//       time (goal: within 2 %), and the processor time it costs (goal: under 1 % of the wall
//       time);
//     - fast pacing at 1 ms: its wall time against the physical limit (goal: at most 1.15 times
//       the limit).
//  The physical limit is what the line itself needs: the upgrade's frames replayed through the
//  simulated line back to back, each sent the moment the last byte of the previous answer has
//  arrived (bytes at 1440 a second, the tracer's answer delays, the lone lead byte's pause, the
//  backup and reboot waits), plus the upgrade's own pauses between exchanges.

#include "base/Clock.h"
#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/Panel.h"
#include "base/SteadyClock.h"
#include "base/VirtualClock.h"
#include "firmware/FirmwareUpgrade.h"
#include "link/Pacing.h"
#include "sim/Scenarios.h"
#include "sim/SimByteStream.h"
#include "sim/SimCradle.h"
#include "sim/UsbChip.h"
#include "testcycle/TestCycle.h"
#include "tracer/Identify.h"
#include "tracer/Startup.h"
#include "tracer/Station.h"

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// A quiet window: remembers texts and buttons, answers every box with OK, chooses one file.
class BenchPanel : public Panel {
public:
    std::string fileChoice;

    void setText(TextBox box, const std::string& text) override { texts_[box] = text; }
    std::string text(TextBox box) const override {
        auto it = texts_.find(box);
        return it == texts_.end() ? std::string() : it->second;
    }
    void setResultColour(Rgb colour) override { colour_ = colour; }
    Rgb resultColour() const override { return colour_; }
    void setEnabled(Button button, bool enabled) override { enabled_[button] = enabled; }
    bool isEnabled(Button button) const override {
        auto it = enabled_.find(button);
        return it != enabled_.end() && it->second;
    }
    void setFocus(Button) override {}
    void repaint(TextBox) override {}
    void repaintAll() override {}
    void setBusyPointer(bool) override {}
    MsgAnswer showMessage(const std::string&, const std::string&, MsgIcon, MsgButtons buttons) override {
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    std::optional<std::string> chooseFile(const FileDialogRequest&) override { return fileChoice; }
    void showProgress(TransferPhase, long, long, std::optional<long>) override {}
    void setTimerInterval(int) override {}
    void setTimerEnabled(bool enabled) override { timer_ = enabled; }
    bool timerEnabled() const override { return timer_; }
    void setTimerHandler(std::function<void()>) override {}
    void endProgram() override {}

private:
    std::map<TextBox, std::string> texts_;
    std::map<Button, bool> enabled_;
    Rgb colour_ = colours::kWhite;
    bool timer_ = false;
};

double CpuSeconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
    auto seconds = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A firmware file of `size` random bytes at 0x8000, 16 bytes a record, CR LF line ends.
std::string WriteFirmwareFile(const std::filesystem::path& folder, std::size_t size) {
    std::mt19937 gen(static_cast<std::uint32_t>(size));
    std::string text;
    char line[64];
    for (std::size_t at = 0; at < size; at += 16) {
        const std::size_t n = std::min<std::size_t>(16, size - at);
        const unsigned address = 0x8000u + static_cast<unsigned>(at);
        unsigned sum = static_cast<unsigned>(n) + (address >> 8) + (address & 0xFF);
        std::snprintf(line, sizeof line, ":%02X%04X00", static_cast<unsigned>(n), address);
        text += line;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned b = gen() & 0xFF;
            sum += b;
            std::snprintf(line, sizeof line, "%02X", b);
            text += line;
        }
        std::snprintf(line, sizeof line, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    }
    text += ":00000001FF\r\n";
    const std::filesystem::path file = folder / ("bench" + std::to_string(size) + ".hex");
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

struct RunFigures {
    bool loaded = false;
    double clockSeconds = 0;  // duration on the clock the station ran on
    double wallSeconds = 0;
    double cpuSeconds = 0;
    bool fellBack = false;    // fast pacing fell back to standard (an error-log entry)
    std::vector<SimCradle::WireWrite> writes;  // what the upgrade wrote, in order
};

bool LogMentions(const std::filesystem::path& folder, const std::string& text) {
    std::ifstream log(folder / "ErrLog.txt", std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    return content.find(text) != std::string::npos;
}

// The cradle's USB chip: its default latency timer, and the shortest, which a site can set.
constexpr int kDefaultLatencyMs = UsbChip::kDefaultLatencyMs;
constexpr int kLowLatencyMs = 1;

// Starts a station on the "needs-upgrade" tracer, identifies it and runs one upgrade click.
// Each run keeps its error log in a folder of its own under `folder`.
RunFigures RunUpgrade(Clock& clock, const std::filesystem::path& folder, const std::string& file,
                      Pacing pacing, int latencyMs = kDefaultLatencyMs) {
    static int runs = 0;
    const std::filesystem::path runFolder = folder / ("run" + std::to_string(++runs));
    std::filesystem::create_directories(runFolder);
    ClockLocalTime localTime(clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0}));
    SimCradle cradle(clock);
    LoadScenario(cradle, "needs-upgrade", localTime.now());
    cradle.chip().setLatencyTimerMs(latencyMs);
    BenchPanel panel;
    Station station(clock, panel, localTime, cradle, runFolder);
    station.transactions.setPacing(pacing);
    TestCycle cycle(station, [] { return 0.5; });
    FirmwareUpgrade upgrade(station, cycle);
    FormLoad(station);
    IdentifyTracer(station);
    panel.fileChoice = file;
    cradle.clearRecord();

    RunFigures r;
    const double clockStart = clock.now();
    const double cpuStart = CpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    upgrade.Click();
    r.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    r.cpuSeconds = CpuSeconds() - cpuStart;
    r.clockSeconds = clock.now() - clockStart;
    r.loaded = station.operatorState.FirmwareLoaded;
    r.fellBack = LogMentions(runFolder, "Fast pacing");
    r.writes = cradle.writes();
    return r;
}

// The pauses the upgrade prescribes. Within an exchange: the lone lead byte's pause before the
// frame, and the waits between a frame and the reading of its answer (the tracer backs up its
// memory; the tracer restarts). Between exchanges: after the "Importing" and "File Imported"
// lines, after the "verified" and "Re-Booting" lines, and before the test run starts.
constexpr double kLeadBytePause = 0.02;
constexpr double kBackupWait = 2.2;
constexpr double kRebootWait = 5.0;
constexpr double kPausesBetweenExchanges = 0.5 + 1.0 + 1.0 + 1.0 + 0.5;
constexpr std::uint8_t kBackupLetter = 0x62;  // 'b'
constexpr std::uint8_t kRebootLetter = 0x5A;  // 'Z'

struct LimitFigures {
    double exchangeSeconds = 0;  // the exchanges back to back on the simulated line
    double totalSeconds = 0;     // with the pauses between exchanges
    int exchanges = 0;
};

// The physical limit of an upgrade that wrote `writes`: every frame replayed on the simulated
// line of a fresh "needs-upgrade" tracer, sent the moment the previous answer has come off the
// line in full (no USB chip in between), the prescribed waits kept.
LimitFigures PhysicalLimit(const std::vector<SimCradle::WireWrite>& writes) {
    VirtualClock unused;
    SimCradle cradle(unused);
    LoadScenario(cradle, "needs-upgrade", OleDate::fromParts({2026, 6, 15, 10, 0, 0}));
    SimByteStream& line = cradle.stream();

    LimitFigures limit;
    double t = 0.0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const std::vector<std::uint8_t>& bytes = writes[i].bytes;
        const double start = t;
        if (bytes.size() == 1 && i + 1 < writes.size()) {
            // The lone lead byte: the frame follows after its pause.
            line.write(t, bytes.data(), bytes.size());
            t += kLeadBytePause;
            continue;
        }
        line.write(t, bytes.data(), bytes.size());
        // The answer is in when nothing more is on the way.
        double last = t;
        for (double due = line.nextDueTime(); std::isfinite(due); due = line.nextDueTime()) {
            if (!line.takeDue(due).empty()) last = due;
        }
        const std::uint8_t letter = bytes.size() > 2 ? bytes[2] : 0;
        const double wait = letter == kBackupLetter ? kBackupWait : letter == kRebootLetter ? kRebootWait : 0.0;
        t = std::max(last, start + wait);
        ++limit.exchanges;
    }
    limit.exchangeSeconds = t;
    limit.totalSeconds = t + kPausesBetweenExchanges;
    return limit;
}

const char* Verdict(bool met) { return met ? "goal met" : "GOAL MISSED"; }

}  // namespace

int main(int argc, char** argv) {
    // "--virtual-only" skips the real-time runs (about six minutes).
    const bool virtualOnly = argc > 1 && std::string(argv[1]) == "--virtual-only";

    std::string pattern = (std::filesystem::temp_directory_path() / "upgrade-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    const std::string largest = WriteFirmwareFile(folder, 31872);
    const std::string typical = WriteFirmwareFile(folder, 25600);

    VirtualClock virtualClock;
    const RunFigures quick = RunUpgrade(virtualClock, folder, largest, Pacing::Standard);
    std::printf("31,872-byte upgrade in virtual time\n");
    std::printf("  loaded: %s\n", quick.loaded ? "yes" : "NO");
    std::printf("  virtual duration: %.3f s\n", quick.clockSeconds);
    std::printf("  real time: %.4f s (goal < 0.5 s: %s)\n", quick.wallSeconds,
                Verdict(quick.wallSeconds < 0.5));

    struct VirtualRun {
        int latencyMs;
        RunFigures standard;
        RunFigures fast;
    };
    std::vector<VirtualRun> runs;
    for (int latencyMs : {kDefaultLatencyMs, kLowLatencyMs}) {
        VirtualClock standardClock;
        VirtualClock fastClock;
        runs.push_back({latencyMs,
                        RunUpgrade(standardClock, folder, typical, Pacing::Standard, latencyMs),
                        RunUpgrade(fastClock, folder, typical, Pacing::Fast, latencyMs)});
    }
    const LimitFigures limit = PhysicalLimit(runs.back().fast.writes);
    std::printf("25,600-byte upgrade in virtual time\n");
    bool allLoaded = true;
    for (const VirtualRun& run : runs) {
        std::printf("  USB chip latency %d ms (loaded: standard %s, fast %s%s)\n", run.latencyMs,
                    run.standard.loaded ? "yes" : "NO", run.fast.loaded ? "yes" : "NO",
                    run.fast.fellBack ? ", FAST PACING FELL BACK" : "");
        std::printf("    standard pacing: %.3f s\n", run.standard.clockSeconds);
        std::printf("    fast pacing:     %.3f s, %.3f times the physical limit\n",
                    run.fast.clockSeconds, run.fast.clockSeconds / limit.totalSeconds);
        allLoaded = allLoaded && run.standard.loaded && run.fast.loaded && !run.fast.fellBack;
    }
    std::printf("  physical limit:  %.3f s (%d exchanges back to back on the simulated line "
                "%.3f s, pauses between them %.3f s)\n",
                limit.totalSeconds, limit.exchanges, limit.exchangeSeconds,
                limit.totalSeconds - limit.exchangeSeconds);
    const double lowLatencyRatio = runs.back().fast.clockSeconds / limit.totalSeconds;
    std::printf("  fast pacing at %d ms: %.3f times the limit (goal at most 1.15: %s)\n",
                kLowLatencyMs, lowLatencyRatio, Verdict(lowLatencyRatio <= 1.15));
    const RunFigures& standard = runs.front().standard;

    int status = quick.loaded && allLoaded ? 0 : 1;
    if (!virtualOnly) {
        std::printf("25,600-byte upgrade at 14400-baud timing on the steady clock\n");
        SteadyClock steadyClock;
        const RunFigures real = RunUpgrade(steadyClock, folder, typical, Pacing::Standard);
        const double deviation = (real.wallSeconds - standard.clockSeconds) / standard.clockSeconds;
        const double cpuShare = real.cpuSeconds / real.wallSeconds;
        std::printf("  standard pacing at %d ms: loaded %s, wall time %.3f s\n", kDefaultLatencyMs,
                    real.loaded ? "yes" : "NO", real.wallSeconds);
        std::printf("    %+.2f %% of the virtual duration (goal within 2 %%: %s)\n",
                    100.0 * deviation, Verdict(deviation <= 0.02 && deviation >= -0.02));
        std::printf("    CPU time: %.3f s, %.3f %% of the wall time (goal < 1 %%: %s)\n",
                    real.cpuSeconds, 100.0 * cpuShare, Verdict(cpuShare < 0.01));

        SteadyClock fastSteadyClock;
        const RunFigures realFast =
            RunUpgrade(fastSteadyClock, folder, typical, Pacing::Fast, kLowLatencyMs);
        const double ratio = realFast.wallSeconds / limit.totalSeconds;
        std::printf("  fast pacing at %d ms: loaded %s%s, wall time %.3f s (CPU %.3f s)\n",
                    kLowLatencyMs, realFast.loaded ? "yes" : "NO", realFast.fellBack ? ", FELL BACK" : "",
                    realFast.wallSeconds, realFast.cpuSeconds);
        std::printf("    %.3f times the physical limit of %.3f s (goal at most 1.15: %s); "
                    "%.2f times faster than standard at %d ms\n",
                    ratio, limit.totalSeconds, Verdict(ratio <= 1.15),
                    real.wallSeconds / realFast.wallSeconds, kDefaultLatencyMs);
        if (!real.loaded || !realFast.loaded || realFast.fellBack) status = 1;
    }

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
