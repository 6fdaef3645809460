#pragma once

#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/VirtualClock.h"
#include "platform/win32/WideText.h"
#include "sim/Scenarios.h"
#include "support/ButtonStates.h"
#include "support/TempFolder.h"
#include "support/ControllerProbe.h"
#include "support/ScriptedModals.h"
#include "support/WatchedCradle.h"
#include "tracer/Station.h"
#include "win32/Win32Panel.h"
#include "win32/Win32TracerWindow.h"

#include <string>
#include <vector>

#include <windows.h>

// The text a control shows, in UTF-8.
inline std::string ShownText(HWND control) {
    const int length = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(control, text.data(), length + 1);
    return Utf8FromWide(text.data(), static_cast<std::size_t>(got > 0 ? got : 0));
}

// Whether the control itself is set visible (its window may be hidden).
inline bool SetVisible(HWND control) {
    return (::GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// A control's place inside its parent's client area, in pixels.
inline RECT PlaceInParent(HWND control) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The Win32 window on the simulated cradle in virtual time, not shown (Wine waits on the display
// for each shown window that goes away: seconds per test). Message boxes
// are recorded and answered from a script instead of being shown (a test clears the answerer to
// see the system's own); ending the program is recorded; closing the window does not end the
// test program's message loop.
struct Win32WindowRig : ScriptedModals {
    explicit Win32WindowRig(const std::string& scenario = "healthy")
        : localTime(clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0})),
          cradle(clock),
          window(clock, localTime, cradle, folder.path()) {
        if (!scenario.empty()) LoadScenario(cradle, scenario, localTime.now());
        window.setQuitOnClose(false);
        attachTo(window.panel());
        window.panel().driveTimerBy(clock);
    }

    Station& station() { return ControllerProbe(window.controller()).station(); }
    Win32Panel& panel() { return window.panel(); }
    HWND button(Button b) { return window.button(b); }
    // A click as the mouse gives it: a disabled button ignores it.
    void click(Button b) { ::SendMessageW(window.button(b), BM_CLICK, 0, 0); }
    std::string shown(const char* name) { return ShownText(window.control(name)); }
    ButtonStates enabledStates() {
        return ReadButtonStates([this](Button b) { return ::IsWindowEnabled(button(b)) != FALSE; });
    }
    TempFolder folder;
    VirtualClock clock;
    ClockLocalTime localTime;
    WatchedCradle cradle;
    Win32TracerWindow window;
};
