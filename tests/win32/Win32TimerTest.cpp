// The test timer on the system's timer, and the waits that handle the window's messages.

#include "win32/MessagePump.h"
#include "win32/Win32TimerSource.h"

#include "base/PanelTimer.h"

#include <gtest/gtest.h>

#include <chrono>

#include <windows.h>

TEST(Win32Timer, TicksComeThroughTheWaitsMessagesAndStopWhenDisabled) {
    Win32TimerSource source;
    PanelTimer timer(source);
    int ticks = 0;
    timer.setInterval(50);
    timer.setHandler([&] { ++ticks; });
    timer.setEnabled(true);

    // Generous: only that ticks come at all and keep coming, not how punctually.
    for (int i = 0; i < 100 && ticks < 3; ++i) RunMessagesFor(0.1);
    EXPECT_GE(ticks, 3);

    timer.setEnabled(false);
    const int stopped = ticks;
    RunMessagesFor(0.3);
    EXPECT_EQ(ticks, stopped);
}

TEST(Win32Timer, ATickIsNeverEarly) {
    Win32TimerSource source;
    const double armed = source.now();
    double fired = 0;
    source.arm(0.2, [&] { fired = source.now(); });

    for (int i = 0; i < 100 && fired == 0; ++i) RunMessagesFor(0.05);
    ASSERT_GT(fired, 0);
    EXPECT_GE(fired - armed, 0.2 - 0.001);
}

TEST(Win32MessagePump, AWaitHandlesMessagesAndLastsAsLongAsAsked) {
    // A message posted to the thread's window is handled during the wait.
    static int handled = 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_APP) ++handled;
        return ::DefWindowProcW(w, m, wp, lp);
    };
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PumpTestWindow";
    ::RegisterClassW(&wc);
    HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                    nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    ::PostMessageW(window, WM_APP, 0, 0);

    const auto start = std::chrono::steady_clock::now();
    RunMessagesFor(0.2);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(handled, 1);
    EXPECT_GE(waited, 0.2 - 0.001);
    ::DestroyWindow(window);
}

TEST(Win32MessagePump, TheRequestToEndStaysForTheMainLoop) {
    ::PostQuitMessage(3);
    const auto start = std::chrono::steady_clock::now();
    RunMessagesFor(0.1);  // still waits, without messages
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 0.1 - 0.001);

    EXPECT_EQ(RunMessageLoop(), 3);
}
