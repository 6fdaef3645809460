#include "platform/Console.h"

#include <windows.h>

#include <io.h>
#include <stdio.h>

namespace {
volatile LONG interrupted = 0;

// How often a wait for input looks at the interrupt flag.
constexpr DWORD kLookEveryMilliseconds = 50;

// The system ends the program as soon as the handler returns from a closed console (or after five
// seconds): the handler holds on for less than that, while the operation ends through its own
// exit, closes the port and ends the program.
constexpr DWORD kCloseGraceMilliseconds = 4500;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            InterlockedExchange(&interrupted, 1);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            InterlockedExchange(&interrupted, 1);
            Sleep(kCloseGraceMilliseconds);
            return TRUE;
        default:
            return FALSE;
    }
}
}  // namespace

bool StandardInputIsTerminal() { return _isatty(_fileno(stdin)) != 0; }
bool StandardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

void InstallInterruptHandler() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool InterruptRequested() { return InterlockedCompareExchange(&interrupted, 0, 0) != 0; }

// Windows raises no signal for a closed pipe: the write fails and the stream reports it.
void IgnoreBrokenPipe() {}

bool AwaitStandardInput() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return true;
    if (GetFileType(input) != FILE_TYPE_CHAR) return !InterruptRequested();
    for (;;) {
        if (InterruptRequested()) return false;
        // A console input handle is signalled while input events wait; key releases and mouse
        // events also signal it, and the read that follows waits for the line itself.
        const DWORD ready = WaitForSingleObject(input, kLookEveryMilliseconds);
        if (ready == WAIT_OBJECT_0) return true;
        if (ready == WAIT_FAILED) return true;  // let the read report the problem
    }
}
