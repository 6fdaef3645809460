#pragma once

#include "base/Panel.h"
#include "link/FtdiDriver.h"
#include "link/Pacing.h"
#include "tracer/StationFolders.h"
#include "win32/FocusRing.h"
#include "win32/Win32Controls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

class Clock;
class Controller;
class LocalTime;
class Win32Panel;
namespace window {
struct ControlSpec;
}

// The operator window frmTestVT4 on the Win32 API: the controls of the shared control table,
// laid out from twips at the monitor's DPI, the caption, a fixed single border without close or
// maximise box. It creates the controller on the clock, local time and driver it is given (with
// the interface's product IDs and pacing) and forwards its clicks to it.
class Win32TracerWindow {
public:
    Win32TracerWindow(Clock& clock, LocalTime& localTime, FtdiDriver& driver,
                      const StationFolders& folders,
                      std::uint16_t interfaceProductIdBase = ft::DEFAULT_PRODUCT_ID_BASE,
                      Pacing pacing = Pacing::Standard);
    ~Win32TracerWindow();
    Win32TracerWindow(const Win32TracerWindow&) = delete;
    Win32TracerWindow& operator=(const Win32TracerWindow&) = delete;

    // The window's load event (start-up). The program calls it once before showing the window;
    // later calls do nothing.
    void load();
    void show(int how = SW_SHOWNORMAL);
    // Whether closing the window ends the program's message loop (the programs: yes; tests: no).
    void setQuitOnClose(bool quit) { quitOnClose_ = quit; }

    HWND handle() const { return window_; }
    // A control by its name (and index, for a control array); null if there is none.
    HWND control(const std::string& name, int index = 0) const;
    HWND button(Button button) const;
    Controller& controller() { return *controller_; }
    Win32Panel& panel() { return *panel_; }
    // The DPI the window is laid out at.
    int dpi() const { return dpi_; }
    // Lays the window out again at `dpi` (what a move to another monitor does).
    void applyDpi(int dpi);

    // The window's messages.
    LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Placed {
        const window::ControlSpec* spec;
        HWND handle;
    };

    void buildControls();
    HWND addControl(const window::ControlSpec& spec, int id);
    // Opens the window centred in its monitor's work area.
    void placeOnScreen();
    // The button with the keyboard focus (Enter presses it); null if the focus is elsewhere.
    HWND focusedButton() const;
    void makeFonts();
    void layOut();
    void onCommand(int id);

    HWND window_ = nullptr;
    std::vector<Placed> controls_;
    Win32Controls handles_;
    int dpi_ = 96;
    SIZE outer_{0, 0};  // the window's outer size at its DPI
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
    HFONT barFont_ = nullptr;
    bool quitOnClose_ = true;
    FocusRing ring_;
    std::unique_ptr<Win32Panel> panel_;
    std::unique_ptr<Controller> controller_;
};
