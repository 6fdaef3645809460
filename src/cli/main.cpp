#include "cli/CliMain.h"
#include "cli/Interrupt.h"

#include <QCoreApplication>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// The program's folder, where "Interface.ini", "Battery.ini" and "ErrLog.txt" live.
std::filesystem::path ProgramFolder(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path();
    return std::filesystem::absolute(argv0, ec).parent_path();
}

// Waits for the operator's answer on standard input, looking for Ctrl-C meanwhile.
bool AwaitStandardInput() {
    constexpr int LookEveryMilliseconds = 50;
    for (;;) {
        if (InterruptRequested()) return false;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, LookEveryMilliseconds);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // let the read report the problem
    }
}
}  // namespace

int main(int argc, char** argv) {
    // The serial ports want a Qt application object on this thread; no event loop runs.
    QCoreApplication application(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    CliConsole console;
    console.inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
    console.outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    console.awaitInput = &AwaitStandardInput;
    return CliMain(args, std::cout, std::cerr, std::cin, ProgramFolder(argv[0]), console);
}
