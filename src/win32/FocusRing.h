#pragma once

#include <vector>

#include <windows.h>

// A ring in the highlight colour around whichever watched control has the keyboard focus, drawn
// by the parent window in the margin around the control (text boxes included): a clearly visible
// focus whatever the system shows of its own. It also keeps the control that had the focus, to
// give it back when the window is activated again.
class FocusRing {
public:
    // The ring's width and its distance from the control at 96 DPI.
    static constexpr int kWidth = 2;
    static constexpr int kGap = 1;

    FocusRing() = default;
    ~FocusRing();
    FocusRing(const FocusRing&) = delete;
    FocusRing& operator=(const FocusRing&) = delete;

    // Follows the control's focus (a child of the window that draws the ring).
    void watch(HWND control);
    // Draws the ring around the focused control, if it is watched (the parent's WM_PAINT).
    void draw(HDC dc, int dpi) const;
    // The watched control that had the focus last; null before any had it.
    HWND lastFocused() const { return last_; }
    // The ring's rectangle around a control, in its parent's pixels.
    static RECT Around(HWND control, int dpi);

private:
    static LRESULT CALLBACK Watch(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR self);
    bool watched(HWND control) const;

    std::vector<HWND> controls_;
    HWND last_ = nullptr;
};
