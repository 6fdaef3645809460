#pragma once

#include "base/PanelTimer.h"

#include <functional>

#include <windows.h>

// The test timer's wake-ups as a Win32 timer (SetTimer) of a message-only window of its own, on
// the steady clock. The wake-up comes through the window thread's messages, like a click.
class Win32TimerSource : public TimerSource {
public:
    Win32TimerSource();
    ~Win32TimerSource() override;
    Win32TimerSource(const Win32TimerSource&) = delete;
    Win32TimerSource& operator=(const Win32TimerSource&) = delete;

    double now() override;
    void arm(double seconds, std::function<void()> fire) override;
    void disarm() override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void onTimer();

    HWND window_ = nullptr;
    std::function<void()> fire_;
};
