#include "win32/FocusRing.h"

#include "win32/Dpi.h"

#include <commctrl.h>

#include <algorithm>

namespace {
constexpr UINT_PTR kSubclassId = 0x52494E47;  // "RING"
}  // namespace

FocusRing::~FocusRing() {
    for (HWND control : controls_) {
        if (::IsWindow(control)) ::RemoveWindowSubclass(control, &FocusRing::Watch, kSubclassId);
    }
}

void FocusRing::watch(HWND control) {
    if (!control || watched(control)) return;
    if (::SetWindowSubclass(control, &FocusRing::Watch, kSubclassId,
                            reinterpret_cast<DWORD_PTR>(this))) {
        controls_.push_back(control);
    }
}

bool FocusRing::watched(HWND control) const {
    return std::find(controls_.begin(), controls_.end(), control) != controls_.end();
}

RECT FocusRing::Around(HWND control, int dpi) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    const int outside = ::MulDiv(kWidth + kGap, dpi, dpi::Standard);
    ::InflateRect(&r, outside, outside);
    return r;
}

void FocusRing::draw(HDC dc, int dpi) const {
    HWND focused = ::GetFocus();
    if (!focused || !watched(focused) || !::IsWindowVisible(focused)) return;
    const RECT outer = Around(focused, dpi);
    const int width = std::max(1, ::MulDiv(kWidth, dpi, dpi::Standard));
    HBRUSH brush = ::GetSysColorBrush(COLOR_HIGHLIGHT);
    const RECT sides[] = {
        {outer.left, outer.top, outer.right, outer.top + width},
        {outer.left, outer.bottom - width, outer.right, outer.bottom},
        {outer.left, outer.top, outer.left + width, outer.bottom},
        {outer.right - width, outer.top, outer.right, outer.bottom},
    };
    for (const RECT& side : sides) ::FillRect(dc, &side, brush);
}

LRESULT CALLBACK FocusRing::Watch(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR, DWORD_PTR self) {
    auto* ring = reinterpret_cast<FocusRing*>(self);
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
        if (message == WM_SETFOCUS) ring->last_ = control;
        // The parent draws the ring in the margin around the control.
        HWND parent = ::GetParent(control);
        const int dpi = dpi::ForWindow(parent);
        const RECT r = Around(control, dpi);
        ::InvalidateRect(parent, &r, TRUE);
    } else if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(control, &FocusRing::Watch, kSubclassId);
        ring->controls_.erase(std::remove(ring->controls_.begin(), ring->controls_.end(), control),
                              ring->controls_.end());
        if (ring->last_ == control) ring->last_ = nullptr;
    }
    return ::DefSubclassProc(control, message, wParam, lParam);
}
