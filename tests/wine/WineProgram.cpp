#include "wine/WineProgram.h"

#include "support/PtyRig.h"
#include "support/TempFolder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;

Steady::time_point After(double seconds) {
    return Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
}

// The Wine prefix of the Windows build's tests: the one in the environment, else its own.
std::string Prefix() {
    const char* set = std::getenv("WINEPREFIX");
    if (set != nullptr && *set != '\0') return set;
    return WindowsBuildFolder() + "/wineprefix";
}

int Milliseconds(Steady::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

std::string WindowsBuildFolder() {
    return TRACER_WINDOWS_BUILD;
}

std::string WindowsProgram(const std::string& pathInBuild) {
    return WindowsBuildFolder() + "/" + pathInBuild;
}

std::string InstallWindowsProgram(const TempFolder& folder, const std::string& pathInBuild) {
    const std::filesystem::path program = WindowsProgram(pathInBuild);
    const std::filesystem::path copy = folder.path() / program.filename();
    std::filesystem::copy_file(program, copy);
    return copy.string();
}

std::string WindowsPath(const std::filesystem::path& file) {
    std::string name = "Z:" + file.u8string();
    for (char& c : name) {
        if (c == '/') c = '\\';
    }
    return name;
}

WineProgram::WineProgram(const std::string& program, const std::vector<std::string>& args,
                         const Options& options) {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (options.onTerminal) {
        terminal_ = std::make_unique<PtyPair>();
        if (!terminal_->ok()) {
            posix_spawn_file_actions_destroy(&files);
            return;
        }
        posix_spawn_file_actions_addopen(&files, 0, terminal_->slavePath().c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&files, 0, 1);
        posix_spawn_file_actions_adddup2(&files, 0, 2);
    } else {
        if (::pipe(in) != 0 || ::pipe(out) != 0) {
            for (int fd : {in[0], in[1], out[0], out[1]}) {
                if (fd >= 0) ::close(fd);
            }
            posix_spawn_file_actions_destroy(&files);
            return;
        }
        posix_spawn_file_actions_adddup2(&files, in[0], 0);
        posix_spawn_file_actions_adddup2(&files, out[1], 1);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    }
    // Nothing else of this process reaches the program: a pseudo-terminal's far end that the test
    // closes must be closed for good.
    posix_spawn_file_actions_addclosefrom_np(&files, 3);

    // Wine's own environment: the prefix, and none of its diagnostics on the program's output.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (entry.rfind("WINEPREFIX=", 0) == 0 || entry.rfind("WINEDEBUG=", 0) == 0) continue;
        environment.push_back(entry);
    }
    environment.push_back("WINEPREFIX=" + Prefix());
    environment.push_back("WINEDEBUG=-all");
    // Names in any letters travel between this machine and the program in UTF-8.
    environment.push_back("LC_ALL=C.UTF-8");
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The program starts in `folder`: through a shell-free change of folder in the child.
    std::vector<std::string> all{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", options.folder,
                                 TRACER_WINE, program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, "/bin/sh", &files, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
    if (terminal_) {
        // Both directions through the terminal's far end, which this object keeps.
        input_ = ::dup(terminal_->master());
        output_ = ::dup(terminal_->master());
    } else {
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
    // A program that has ended must not end this one through its closed input.
    std::signal(SIGPIPE, SIG_IGN);
}

WineProgram::~WineProgram() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (pid_ > 0 && !ended_) wait(20.0);
    if (output_ >= 0) ::close(output_);
}

bool WineProgram::send(const std::string& line) {
    if (input_ < 0) return false;
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(input_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WineProgram::fill(double seconds) {
    const auto deadline = After(seconds);
    for (;;) {
        char buffer[4096];
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n > 0) {
            pending_.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0) return false;
        if (errno != EAGAIN && errno != EINTR) return false;
        const int wait = Milliseconds(deadline);
        if (wait == 0) return true;
        pollfd p{output_, POLLIN, 0};
        ::poll(&p, 1, wait);
    }
}

std::optional<std::string> WineProgram::readLine(double seconds) {
    const auto deadline = After(seconds);
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        if (Milliseconds(deadline) == 0) return std::nullopt;
        if (!fill(Milliseconds(deadline) / 1000.0)) return std::nullopt;
    }
}

std::string WineProgram::readAll(double seconds) {
    const auto deadline = After(seconds);
    while (Milliseconds(deadline) > 0 && fill(Milliseconds(deadline) / 1000.0)) {
    }
    std::string all;
    all.swap(pending_);
    return all;
}

bool WineProgram::waitFor(const std::string& text, double seconds) {
    const auto deadline = After(seconds);
    while (pending_.find(text) == std::string::npos) {
        if (Milliseconds(deadline) == 0) return false;
        if (!fill(Milliseconds(deadline) / 1000.0)) return pending_.find(text) != std::string::npos;
    }
    return true;
}

void WineProgram::interrupt() {
    if (pid_ > 0 && !ended_) ::kill(pid_, SIGINT);
}

int WineProgram::wait(double seconds) {
    if (pid_ <= 0) return -1;
    if (ended_) return status_;
    const auto deadline = After(seconds);
    int raw = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) break;
        if (done < 0 || Milliseconds(deadline) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &raw, 0);
            ended_ = true;
            return status_ = -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ended_ = true;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return status_;
}

WineComPort::WineComPort(const std::string& device) {
    const std::string folder = Prefix() + "/dosdevices/";
    for (int number = 20; number <= 255; ++number) {
        const std::string link = folder + "com" + std::to_string(number);
        // Creating the link fails when the name is taken.
        if (::symlink(device.c_str(), link.c_str()) == 0) {
            name_ = "COM" + std::to_string(number);
            link_ = link;
            return;
        }
        if (errno != EEXIST) return;
    }
}

WineComPort::~WineComPort() {
    if (!link_.empty()) ::unlink(link_.c_str());
}
