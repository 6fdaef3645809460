#pragma once

#include <windows.h>

// What the program's top-level windows share: their window class (the program's icon, the
// arrow pointer, the dialog colour) and the way each message reaches the C++ object of its
// window.
namespace top_window {

// Creates a window of the class `className` (registered once) whose messages go to
// `owner->onMessage(window, message, wParam, lParam)`. Until the object is detached, it must
// outlive the window.
template <typename Owner>
HWND Create(Owner* owner, const wchar_t* className, const wchar_t* caption, DWORD style,
            DWORD exStyle);

// Stops the messages reaching the object (before it goes away) and destroys the window.
void Destroy(HWND window);

// After WM_DPICHANGED: moves the window to the place the system suggests (lParam), keeping the
// size the window gave itself at the new DPI.
void MoveToSuggestedPlace(HWND window, LPARAM suggestion);

// --- what the template needs

using Handler = LRESULT (*)(void* owner, HWND, UINT, WPARAM, LPARAM);
HWND CreateWithHandler(void* owner, Handler handler, const wchar_t* className,
                       const wchar_t* caption, DWORD style, DWORD exStyle);

template <typename Owner>
HWND Create(Owner* owner, const wchar_t* className, const wchar_t* caption, DWORD style,
            DWORD exStyle) {
    const Handler handler = [](void* self, HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        return static_cast<Owner*>(self)->onMessage(w, m, wp, lp);
    };
    return CreateWithHandler(owner, handler, className, caption, style, exStyle);
}

}  // namespace top_window
