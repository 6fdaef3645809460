#include "win32/TopWindow.h"

#include <map>
#include <string>

namespace top_window {
namespace {

// The program's icon in its resources.
constexpr int kIconResource = 1;

struct Target {
    void* owner;
    Handler handler;
};

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* target = reinterpret_cast<const Target*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!target) return ::DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = target->handler(target->owner, window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete target;
    }
    return result;
}

void RegisterOnce(const wchar_t* className) {
    static std::map<std::wstring, bool> registered;
    if (registered[className]) return;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    if (!wc.hIcon) wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    wc.lpszClassName = className;
    registered[className] = ::RegisterClassExW(&wc) != 0;
}

}  // namespace

HWND CreateWithHandler(void* owner, Handler handler, const wchar_t* className,
                       const wchar_t* caption, DWORD style, DWORD exStyle) {
    RegisterOnce(className);
    HWND window = ::CreateWindowExW(exStyle, className, caption, style, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!window) return nullptr;
    // The window's messages reach the object from here on (creation's own messages went to the
    // class's default procedure).
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Target{owner, handler}));
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
    return window;
}

void Destroy(HWND window) {
    if (!window) return;
    delete reinterpret_cast<Target*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    ::DestroyWindow(window);
}

void MoveToSuggestedPlace(HWND window, LPARAM suggestion) {
    const auto* suggested = reinterpret_cast<const RECT*>(suggestion);
    if (!suggested) return;
    ::SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

}  // namespace top_window
