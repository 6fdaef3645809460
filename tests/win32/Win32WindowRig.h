#pragma once

#include "window/WindowRig.h"

#include "platform/win32/WideText.h"
#include "win32/MessagePump.h"
#include "win32/Win32Panel.h"
#include "win32/Win32TracerWindow.h"

#include <string>

#include <gtest/gtest.h>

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
// for each shown window that goes away: seconds per test). A test clears the message answerer
// to see the system's own message boxes; closing the window does not end the test program's
// message loop.
struct Win32WindowRig : WindowRig {
    explicit Win32WindowRig(const std::string& scenario = "healthy")
        : WindowRig(scenario), window(clock, localTime, cradle, folder.path()) {
        window.setQuitOnClose(false);
        attach(window.panel());
    }

    void load() override { window.load(); }
    // BM_CLICK as the mouse gives it: a disabled button ignores it.
    void click(const std::string& control) override {
        ::SendMessageW(find(control), BM_CLICK, 0, 0);
    }
    bool enabled(const std::string& control) override {
        return ::IsWindowEnabled(find(control)) != FALSE;
    }
    std::string shown(const std::string& control) override { return ShownText(find(control)); }
    int shownLines(const std::string& control) override {
        return static_cast<int>(::SendMessageW(find(control), EM_GETLINECOUNT, 0, 0));
    }
    // The colour the window gives the result box's background, as the box asks for it.
    Rgb resultBackground() override {
        HWND box = find("txtResult");
        HDC dc = ::GetDC(box);
        const auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(
            window.handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
            reinterpret_cast<LPARAM>(box)));
        const COLORREF text = ::GetBkColor(dc);
        ::ReleaseDC(box, dc);
        LOGBRUSH fill{};
        ::GetObjectW(brush, sizeof fill, &fill);
        EXPECT_EQ(fill.lbColor, text) << "the brush and the text's background differ";
        return Rgb{GetRValue(fill.lbColor), GetGValue(fill.lbColor), GetBValue(fill.lbColor)};
    }
    bool progressShown() override { return SetVisible(find("progressUpload")); }
    std::string progressText() override { return panel().progressText(); }
    bool busyPointerShown() override { return panel().busy(); }
    bool closeWindow() override {
        ::SendMessageW(window.handle(), WM_CLOSE, 0, 0);
        return window.handle() == nullptr;
    }
    std::string focused() override {
        HWND focus = ::GetFocus();
        for (const window::ControlSpec& spec : window::Controls()) {
            if (focus && window.control(spec.name, spec.index) == focus) return spec.name;
        }
        return "";
    }
    // The key as the message loop gets it: through the dialog navigation of the window.
    void pressEnter() override {
        HWND focus = ::GetFocus();
        if (!focus) return;
        ::PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 1);
        ::PostMessageW(focus, WM_KEYUP, VK_RETURN, 0xC0000001);
        DispatchPendingMessages();
    }
    Win32Panel& panel() override { return window.panel(); }
    Controller& controller() override { return window.controller(); }

    HWND button(Button b) { return window.button(b); }

    // The window's control of that name; the test fails when there is none.
    HWND find(const std::string& name) {
        HWND found = window.control(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    Win32TracerWindow window;
};
