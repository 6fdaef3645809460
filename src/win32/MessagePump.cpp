#include "win32/MessagePump.h"

#include <windows.h>

#include <chrono>
#include <cmath>

namespace {

// A single wait of the program never exceeds a few seconds; this only bounds the conversion.
constexpr double kLongestWaitSeconds = 3600.0;

void Handle(MSG& msg) {
    const HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (root && ::IsDialogMessageW(root, &msg)) return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

}  // namespace

bool DispatchPendingMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        Handle(msg);
    }
    return true;
}

void RunMessagesFor(double maxSeconds) {
    if (!(maxSeconds > 0)) maxSeconds = 0;  // negative or NaN: no wait
    if (maxSeconds > kLongestWaitSeconds) maxSeconds = kLongestWaitSeconds;
    using Steady = std::chrono::steady_clock;
    const auto deadline =
        Steady::now() + std::chrono::duration_cast<Steady::duration>(
                            std::chrono::duration<double>(maxSeconds));
    for (;;) {
        const bool ending = !DispatchPendingMessages();
        const auto left = deadline - Steady::now();
        if (left <= Steady::duration::zero()) return;
        // Whole milliseconds, rounded up, so that a wait is never cut short and spun again.
        const auto ms = static_cast<DWORD>(
            std::ceil(std::chrono::duration<double, std::milli>(left).count()));
        if (ending) {
            // The program is ending: the wait still lasts as long as asked, without messages.
            ::Sleep(ms);
            return;
        }
        ::MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

int RunMessageLoop() {
    MSG msg;
    for (;;) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(msg.wParam);
        if (got == -1) return 1;
        Handle(msg);
    }
}
