#pragma once

#include <string>
#include <vector>

#include <windows.h>

class LocalTime;
class SimCradle;

// The demo's "Virtual cradle" on the Win32 API: puts a scenario's tracer in the simulated
// cradle, plugs and unplugs the interface, and arms a fault. The scenario in the cradle is shown
// in bold in the list; the state line has a fixed place below the controls.
class Win32CradleWindow {
public:
    Win32CradleWindow(SimCradle& cradle, LocalTime& localTime);
    ~Win32CradleWindow();
    Win32CradleWindow(const Win32CradleWindow&) = delete;
    Win32CradleWindow& operator=(const Win32CradleWindow&) = delete;

    // Shows the window with its left edge at `left`, `top` (screen pixels), no taller than
    // `height` where that is given (its list then shows fewer lines).
    void showAt(int left, int top, int height = 0);
    // Makes the window no taller than `height` (screen pixels, frame included) where it can:
    // its scenario list shows fewer lines, down to a few.
    void fitHeight(int height);
    HWND handle() const { return window_; }
    // The scenario the last "Put in cradle" put in (the first scenario at the start).
    const std::string& scenarioInCradle() const { return inCradle_; }
    std::string stateLine() const { return state_; }
    // A control by its name (cradle::control: the names both cradle windows give their
    // controls), for tests.
    HWND control(const std::string& name) const;

    // What the buttons do (also for tests).
    void putInSelected();
    void setPlugged(bool plugged);
    void armFault();

    // The window's messages.
    LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Child {
        std::string name;
        HWND handle;
        RECT place;  // at 96 DPI
    };

    HWND add(const std::string& name, const wchar_t* className, const std::string& text,
             DWORD style, RECT place, DWORD exStyle = 0);
    void buildControls();
    void applyDpi(int dpi);
    // A control's place at 96 DPI in the window as shortened.
    RECT shortened(RECT place) const;
    void drawScenario(const DRAWITEMSTRUCT& item) const;
    void showState(const std::string& event);

    SimCradle& cradle_;
    LocalTime& localTime_;
    HWND window_ = nullptr;
    std::vector<Child> children_;
    std::vector<std::string> scenarios_;
    std::string inCradle_;
    std::string state_;
    int dpi_ = 96;
    LONG shortenedBy_ = 0;  // how much the list gives up, at 96 DPI
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
};
