// Speed of a whole firmware upgrade (backup, load mode, block upload, read-back, reboot) against
// the simulated tracer:
//  1. real time of a 31,872-byte upgrade in virtual time (goal: under 0.5 s);
//  2. a 25,600-byte upgrade at the real 14400-baud timing on the steady clock: its wall time
//     against the same upgrade's duration in virtual time (goal: within 2 %), and the processor
//     time it costs (goal: under 1 % of the wall time).

#include "base/Clock.h"
#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/Panel.h"
#include "base/SteadyClock.h"
#include "base/VirtualClock.h"
#include "firmware/FirmwareUpgrade.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "testcycle/TestCycle.h"
#include "tracer/Identify.h"
#include "tracer/Startup.h"
#include "tracer/Station.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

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
    void showProgress(long, long, std::optional<long>) override {}
    void setTimerInterval(int) override {}
    void setTimerEnabled(bool enabled) override { timer_ = enabled; }
    bool timerEnabled() const override { return timer_; }
    void setTimerHandler(std::function<void()>) override {}
    void endProgram() override {}

private:
    std::map<TextBox, std::string> texts_;
    std::map<Button, bool> enabled_;
    Rgb colour_ = colours::White;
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
};

// Starts a station on the "needs-upgrade" tracer, identifies it and runs one upgrade click.
RunFigures RunUpgrade(Clock& clock, const std::filesystem::path& folder, const std::string& file) {
    ClockLocalTime localTime(clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0}));
    SimCradle cradle(clock);
    LoadScenario(cradle, "needs-upgrade", localTime.now());
    BenchPanel panel;
    Station station(clock, panel, localTime, cradle, folder);
    TestCycle cycle(station, [] { return 0.5; });
    FirmwareUpgrade upgrade(station, cycle);
    FormLoad(station);
    IdentifyTracer(station);
    panel.fileChoice = file;

    RunFigures r;
    const double clockStart = clock.now();
    const double cpuStart = CpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    upgrade.Click();
    r.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    r.cpuSeconds = CpuSeconds() - cpuStart;
    r.clockSeconds = clock.now() - clockStart;
    r.loaded = station.window.FirmwareLoaded;
    return r;
}

const char* Verdict(bool met) { return met ? "goal met" : "GOAL MISSED"; }

}  // namespace

int main(int argc, char** argv) {
    // "--virtual-only" skips the real-time run (about two minutes).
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
    const RunFigures fast = RunUpgrade(virtualClock, folder, largest);
    std::printf("31,872-byte upgrade in virtual time\n");
    std::printf("  loaded: %s\n", fast.loaded ? "yes" : "NO");
    std::printf("  virtual duration: %.3f s\n", fast.clockSeconds);
    std::printf("  real time: %.4f s (goal < 0.5 s: %s)\n", fast.wallSeconds,
                Verdict(fast.wallSeconds < 0.5));

    VirtualClock referenceClock;
    const RunFigures reference = RunUpgrade(referenceClock, folder, typical);
    std::printf("25,600-byte upgrade\n");
    std::printf("  virtual duration: %.3f s (real time %.4f s)\n", reference.clockSeconds,
                reference.wallSeconds);

    int status = fast.loaded && reference.loaded ? 0 : 1;
    if (!virtualOnly) {
        SteadyClock steadyClock;
        const RunFigures real = RunUpgrade(steadyClock, folder, typical);
        const double deviation = (real.wallSeconds - reference.clockSeconds) / reference.clockSeconds;
        const double cpuShare = real.cpuSeconds / real.wallSeconds;
        std::printf("  at 14400-baud timing on the steady clock: loaded %s\n", real.loaded ? "yes" : "NO");
        std::printf("  wall time: %.3f s, %+.2f %% of the virtual duration (goal within 2 %%: %s)\n",
                    real.wallSeconds, 100.0 * deviation, Verdict(deviation <= 0.02 && deviation >= -0.02));
        std::printf("  CPU time: %.3f s, %.3f %% of the wall time (goal < 1 %%: %s)\n",
                    real.cpuSeconds, 100.0 * cpuShare, Verdict(cpuShare < 0.01));
        if (!real.loaded) status = 1;
    }

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
