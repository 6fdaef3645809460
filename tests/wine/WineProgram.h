#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class PtyPair;
class TempFolder;

// A program of the Windows build run under Wine from a test on the build machine: with its
// standard input and output on pipes (its errors discarded), or with all three on a terminal
// (a pseudo-terminal, which Wine makes the program's console). Ended, if still running, when the
// object goes away.
class WineProgram {
public:
    struct Options {
        std::string folder = ".";  // where it runs (its current folder)
        bool onTerminal = false;
    };
    // `program`: the .exe's path.
    WineProgram(const std::string& program, const std::vector<std::string>& args,
                const Options& options);
    WineProgram(const std::string& program, const std::vector<std::string>& args)
        : WineProgram(program, args, Options{}) {}
    ~WineProgram();
    WineProgram(const WineProgram&) = delete;
    WineProgram& operator=(const WineProgram&) = delete;

    bool started() const { return pid_ > 0; }
    // Writes a line to the program's standard input.
    bool send(const std::string& line);
    // The next line of its output (without the line end), or nothing after `seconds`.
    std::optional<std::string> readLine(double seconds);
    // Its output until it closes it or `seconds` have passed.
    std::string readAll(double seconds);
    // Reads its output until it holds `text`; False when `seconds` passed first. What was read
    // stays for readAll.
    bool waitFor(const std::string& text, double seconds);
    // Ctrl-C, as a terminal sends it.
    void interrupt();
    // Its exit status, or -1 when it has not ended after `seconds` (it is then killed).
    int wait(double seconds);

private:
    bool fill(double seconds);  // reads what comes within `seconds`; False at the end of output

    std::unique_ptr<PtyPair> terminal_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    bool ended_ = false;
    int status_ = -1;
};

// A COM name of the Wine prefix mapped to a device of the build machine (a pseudo-terminal) for as
// long as the object lives. The name is the first that no one else has mapped, from COM20 on, so
// tests running side by side do not meet (and every name is one that needs the long form).
class WineComPort {
public:
    explicit WineComPort(const std::string& device);
    ~WineComPort();
    WineComPort(const WineComPort&) = delete;
    WineComPort& operator=(const WineComPort&) = delete;

    bool ok() const { return !name_.empty(); }
    const std::string& name() const { return name_; }  // "COM20"

private:
    std::string name_;
    std::string link_;
};

// The Windows build's folder, and a program of it by its path below that folder.
std::string WindowsBuildFolder();
std::string WindowsProgram(const std::string& pathInBuild);

// A copy of a program of the Windows build in a folder of its own, as an operator installs it:
// its settings and its error log live there. Returns the copy's path.
std::string InstallWindowsProgram(const TempFolder& folder, const std::string& pathInBuild);

// The Windows name of a file of this machine (Wine's drive Z: is the root folder).
std::string WindowsPath(const std::filesystem::path& file);
