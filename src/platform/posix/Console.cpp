#include "platform/Console.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) { interrupted = 1; }

// How often a wait for input looks at the interrupt flag.
constexpr int kLookEveryMilliseconds = 50;
}  // namespace

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read returns so that the flag is looked at.
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() { return interrupted != 0; }

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

bool AwaitStandardInput() {
    for (;;) {
        if (InterruptRequested()) return false;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, kLookEveryMilliseconds);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // let the read report the problem
    }
}
