// The built tracer-cli program as a person or a script runs it: on a terminal or on pipes, and
// stopped with Ctrl-C.

#include "support/HexFiles.h"
#include "support/PtyRig.h"
#include "support/ServedTracer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Seconds = std::chrono::duration<double>;

// How a run is started besides its arguments.
struct Launch {
    std::string program = TRACER_CLI_PATH;  // a copy elsewhere keeps its files in its own folder
    std::vector<std::string> environment;   // NAME=value entries added to the test's own
    bool errorsToOutput = false;            // off a terminal the error goes with the output
    // Off a terminal, the output pipe holds only a few kilobytes, so that a reader that stops
    // reading holds the program up early.
    bool smallPipe = false;
};

// One run of tracer-cli. On a terminal its standard input, output and error are one
// pseudo-terminal; otherwise the input is empty, the output a pipe and the error discarded.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& args, bool onTerminal, const Launch& launch = {}) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        int pipeEnds[2] = {-1, -1};
        if (onTerminal) {
            pty_ = std::make_unique<PtyPair>();
            if (!pty_->ok()) return;
            readFd_ = pty_->master();
            posix_spawn_file_actions_addopen(&files, 0, pty_->slavePath().c_str(), O_RDWR, 0);
            posix_spawn_file_actions_adddup2(&files, 0, 1);
            posix_spawn_file_actions_adddup2(&files, 0, 2);
        } else {
            if (::pipe(pipeEnds) != 0) return;
            if (launch.smallPipe) ::fcntl(pipeEnds[1], F_SETPIPE_SZ, kSmallPipeBytes);
            readFd_ = pipeEnds[0];
            ::fcntl(readFd_, F_SETFL, ::fcntl(readFd_, F_GETFL) | O_NONBLOCK);
            posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_adddup2(&files, pipeEnds[1], 1);
            if (launch.errorsToOutput) {
                posix_spawn_file_actions_adddup2(&files, pipeEnds[1], 2);
            } else {
                posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
            }
            posix_spawn_file_actions_addclose(&files, pipeEnds[0]);
            posix_spawn_file_actions_addclose(&files, pipeEnds[1]);
        }

        // Ctrl-C as a shell delivers it, whatever this test program does with the signals.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        std::vector<std::string> all{launch.program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables = launch.environment;
        std::vector<char*> envp;
        for (auto& v : variables) envp.push_back(v.data());
        for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);  // later entries lose
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, launch.program.c_str(), &files, &attributes, argv.data(),
                        envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
        if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
    }

    ~CliProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!pty_ && readFd_ >= 0) ::close(readFd_);
    }

    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool started() const { return pid_ > 0; }
    const std::string& output() const { return output_; }

    // Reads the output until it holds `text`; false when `seconds` passed first.
    bool waitFor(const std::string& text, double seconds) {
        const auto end = std::chrono::steady_clock::now() + Seconds(seconds);
        while (output_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end) return false;
            readSome(20);
        }
        return true;
    }

    // Types `input` on the terminal.
    void type(const std::string& input) {
        ASSERT_TRUE(pty_);
        ASSERT_TRUE(pty_->send(std::vector<std::uint8_t>(input.begin(), input.end())));
    }

    void interrupt() { ::kill(pid_, SIGINT); }

    // The reader of the output goes away (off a terminal).
    void closeOutput() {
        if (pty_ || readFd_ < 0) return;
        ::close(readFd_);
        readFd_ = -1;
    }

    // The exit status once the program has ended, or -1 when it did not end within `seconds`
    // or ended otherwise than by exiting.
    int wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + Seconds(seconds);
        int status = 0;
        for (;;) {
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) break;
            if (done < 0 || std::chrono::steady_clock::now() >= end) return -1;
            readSome(20);
        }
        pid_ = -1;
        while (readSome(50)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // Reads what has come; false when nothing came within `milliseconds`.
    bool readSome(int milliseconds) {
        if (readFd_ < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            return false;
        }
        pollfd p{readFd_, POLLIN, 0};
        if (::poll(&p, 1, milliseconds) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(readFd_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        // The far end is not (or no longer) open: nothing to read now.
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return false;
    }

    static constexpr int kSmallPipeBytes = 4096;

    std::unique_ptr<PtyPair> pty_;
    pid_t pid_ = -1;
    int readFd_ = -1;
    std::string output_;
};

// A terminal ends its lines with CR LF.
std::string Lines(std::string text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lines += text[i];
    }
    return lines;
}

std::string LastLine(const std::string& text) {
    std::string line, last;
    std::istringstream lines(text);
    while (std::getline(lines, line)) {
        if (!line.empty()) last = line;
    }
    return last;
}

constexpr double kPatience = 20.0;  // seconds; the runs take a fraction of it

TEST(CliProcess, CtrlCClosesThePortAndEndsWith130) {
    for (bool json : {false, true}) {
        std::vector<std::string> args{"--simulate", "healthy", "test"};
        if (json) args.insert(args.begin(), "--json");
        CliProcess cli(args, false);
        ASSERT_TRUE(cli.started());
        ASSERT_TRUE(cli.waitFor("Connected.", kPatience)) << cli.output();
        std::this_thread::sleep_for(std::chrono::seconds(1));  // the cycle is under way

        cli.interrupt();

        EXPECT_EQ(cli.wait(kPatience), 130) << cli.output();
        EXPECT_EQ(cli.output().find("Result:"), std::string::npos) << cli.output();
        if (json) {
            EXPECT_EQ(nlohmann::json::parse(LastLine(cli.output())),
                      (nlohmann::json{{"event", "end"}, {"exit", 130}}));
            EXPECT_NE(cli.output().find("{\"event\":\"interrupted\",\"text\":\"Operation "
                                        "interrupted; the port is closed.\"}\n"),
                      std::string::npos)
                << cli.output();
        } else {
            EXPECT_EQ(LastLine(cli.output()), "Operation interrupted; the port is closed.");
        }
    }
}

// Ctrl-C in a test's countdown: the test is recorded as aborted, with the serial number read at
// its start, in the record of simulated runs (a copy of the program keeps it beside itself).
TEST(CliProcess, CtrlCInTheCountdownLeavesTheTestsRow) {
    TempFolder folder;
    Launch launch;
    launch.program = (folder.path() / "tracer-cli").string();
    std::filesystem::copy_file(TRACER_CLI_PATH, launch.program);
    CliProcess cli({"--simulate", "healthy", "test"}, false, launch);
    ASSERT_TRUE(cli.started());
    ASSERT_TRUE(cli.waitFor("seconds remaining.", kPatience)) << cli.output();

    cli.interrupt();

    EXPECT_EQ(cli.wait(kPatience), 130) << cli.output();
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "ServiceRecord.csv"));
    const std::string record = folder.read("ServiceRecord-simulated.csv");
    EXPECT_NE(record.find(",Test,VT300123,VANTO,P,,,,,aborted,interrupted: "), std::string::npos)
        << record;
    EXPECT_EQ(record.find("\r\n", record.find("Simulated\r\n") + 11), record.size() - 2)
        << "one row: " << record;
    EXPECT_EQ(record.substr(record.size() - 6), ",yes\r\n");
}

// Ctrl-C while the firmware is loaded: besides the interruption, one line tells that the tracer
// may need the upgrade again; an upgrade interrupted before its load began says nothing of it.
TEST(CliProcess, CtrlCInTheLoadSaysTheUpgradeMayBeNeededAgain) {
    TempFolder folder;
    const auto file = hexfiles::UpgradeFile(folder);
    const std::string again = "the tracer may need the upgrade run again";
    for (const char* waitFor : {"Block Load OK: ", "Connected."}) {
        CliProcess cli({"--simulate", "needs-upgrade", "upgrade", file.string()}, false);
        ASSERT_TRUE(cli.started());
        ASSERT_TRUE(cli.waitFor(waitFor, kPatience)) << cli.output();

        cli.interrupt();

        EXPECT_EQ(cli.wait(kPatience), 130) << cli.output();
        const bool inTheLoad = std::string(waitFor) != "Connected.";
        EXPECT_EQ(cli.output().find(again) != std::string::npos, inTheLoad) << cli.output();
        if (inTheLoad) {
            EXPECT_NE(LastLine(cli.output()).find(again), std::string::npos);
        }
    }
}

TEST(CliProcess, QuestionsAreAskedOnATerminalAndAnsweredNoWithoutOne) {
    const std::vector<std::string> args{"--simulate", "reset", "--virtual-time", "identify"};
    {
        CliProcess cli(args, true);
        ASSERT_TRUE(cli.started());
        ASSERT_TRUE(cli.waitFor("Battery Change Inquiry [y/n] ", kPatience)) << cli.output();
        cli.type("y\n");
        EXPECT_EQ(cli.wait(kPatience), 0) << cli.output();
        const std::string out = Lines(cli.output());
        EXPECT_NE(out.find("  -> Yes\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Battery Reset Success"), std::string::npos) << out;
    }
    {
        CliProcess cli(args, false);
        ASSERT_TRUE(cli.started());
        EXPECT_EQ(cli.wait(kPatience), 0) << cli.output();
        EXPECT_NE(cli.output().find("  -> No\n"), std::string::npos) << cli.output();
        EXPECT_EQ(cli.output().find("[y/n]"), std::string::npos) << cli.output();
    }
}

TEST(CliProcess, CtrlCWhileAQuestionWaitsEndsWith130) {
    CliProcess cli({"--simulate", "reset", "--virtual-time", "identify"}, true);
    ASSERT_TRUE(cli.started());
    ASSERT_TRUE(cli.waitFor("[y/n] ", kPatience)) << cli.output();

    cli.interrupt();

    EXPECT_EQ(cli.wait(kPatience), 130) << cli.output();
    EXPECT_EQ(LastLine(Lines(cli.output())), "Operation interrupted; the port is closed.");
}

TEST(CliProcess, ProgressUpdatesOneLineOnATerminalAndPrintsLinesOtherwise) {
    TempFolder folder;
    const auto file = hexfiles::UpgradeFile(folder);
    for (bool onTerminal : {true, false}) {
        CliProcess cli({"--simulate", "needs-upgrade", "--virtual-time", "upgrade", file.string()},
                       onTerminal);
        ASSERT_TRUE(cli.started());
        EXPECT_EQ(cli.wait(kPatience), 0) << LastLine(cli.output());
        // On a terminal the progress line is written over, never ended.
        const std::regex endedProgressLine("Progress: [0-9]+ of 25600[^\r\n]*\r?\n");
        EXPECT_EQ(std::regex_search(cli.output(), endedProgressLine), !onTerminal) << onTerminal;
        // The time left follows once it can be told. On a terminal the blocks' status lines
        // take the place of the count, and only the last stays as a line.
        EXPECT_NE(cli.output().find(
                      onTerminal ? "\rBlock Load OK: 25664 of 25600  100.00 % Complete., 0:00 left"
                                 : "\nProgress: 25600 of 25600, 0:00 left\n"),
                  std::string::npos)
            << onTerminal;
        const std::regex endedBlockLine("Block Load OK: [0-9]+ of 25600[^\r\n]*\r?\n");
        const auto blockLines =
            std::distance(std::sregex_iterator(cli.output().begin(), cli.output().end(),
                                               endedBlockLine),
                          std::sregex_iterator());
        EXPECT_EQ(blockLines, onTerminal ? 1 : 401) << onTerminal;
        EXPECT_EQ(LastLine(Lines(cli.output())), "Result: PASS");
    }
}

// The command line on each of its drivers, run as a copy of the program in a folder of its own
// that holds its Interface.ini: each run ends as it should, and in the sanitizer build nothing
// it does may trouble the sanitizers (their reports would come out with the error output).
TEST(CliProcess, RunsOnEveryDriver) {
    ServedTracer tracer;
    ASSERT_TRUE(tracer.serve());
    PtyCradleRig& rig = tracer.rig();
    TempFolder libraries;  // the vendor library's folder: empty, or the stand-in under its name
    TempFolder standin;
    std::filesystem::create_symlink(TRACER_D2XX_STANDIN, standin.path() / "libftd2xx.so");

    const struct {
        const char* name;
        std::string settings;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        int exit;
        std::string output;  // what the output holds
        std::string logged;  // what ErrLog.txt holds
    } cases[] = {
        {"d2xx without the library", "[Interface]\nDriver=d2xx\n", {"--no", "identify"},
         {"LD_LIBRARY_PATH=" + libraries.path().string()}, 3, "", "libftd2xx.so cannot be loaded"},
        {"d2xx on the stand-in library", "[Interface]\nDriver=d2xx\n", {"--no", "identify"},
         {"LD_LIBRARY_PATH=" + standin.path().string(), "STANDIN_DEVICES=VANTO Interface"}, 1,
         "VANTO Interface Connected.\n", ""},
        {"serial on a pseudo-terminal",
         "[Interface]\nDriver=serial\nPort=" + rig.port() + "\nDescription=VANTO Bench\n",
         {"--no", "identify"}, {}, 0, "Result: SUCCESS\n", ""},
        {"simulated", "", {"--simulate", "healthy", "--virtual-time", "--no", "identify"}, {}, 0,
         "Result: SUCCESS\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        Launch launch;
        launch.program = (folder.path() / "tracer-cli").string();
        std::filesystem::copy_file(TRACER_CLI_PATH, launch.program);
        std::filesystem::permissions(launch.program, std::filesystem::perms::owner_all);
        if (!c.settings.empty()) folder.write("Interface.ini", c.settings);
        launch.environment = c.environment;
        launch.errorsToOutput = true;

        CliProcess cli(c.args, false, launch);
        ASSERT_TRUE(cli.started());
        EXPECT_EQ(cli.wait(kPatience), c.exit) << cli.output();
        EXPECT_NE(cli.output().find(c.output), std::string::npos) << cli.output();
        EXPECT_EQ(cli.output().find("Sanitizer"), std::string::npos) << cli.output();
        EXPECT_EQ(cli.output().find("runtime error"), std::string::npos) << cli.output();
        EXPECT_NE(folder.read("ErrLog.txt").find(c.logged), std::string::npos)
            << folder.read("ErrLog.txt");
    }
}

// A reader that quits in the middle of an upgrade only stops the output: the upgrade goes on to
// its end, and the exit status is its result.
TEST(CliProcess, OutputThatGoesAwayDoesNotEndTheRun) {
    TempFolder folder;
    const auto file = hexfiles::UpgradeFile(folder);
    for (bool json : {false, true}) {
        std::vector<std::string> args{"--simulate", "needs-upgrade", "--virtual-time", "upgrade",
                                      file.string()};
        if (json) args.insert(args.begin(), "--json");
        Launch launch;
        launch.smallPipe = true;
        CliProcess cli(args, false, launch);
        ASSERT_TRUE(cli.started());
        ASSERT_TRUE(cli.waitFor("Connected.", kPatience)) << cli.output();

        cli.closeOutput();

        EXPECT_EQ(cli.wait(kPatience), 0) << json;
    }
}

}  // namespace
