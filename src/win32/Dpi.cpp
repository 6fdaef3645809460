#include "win32/Dpi.h"

#include <cmath>

namespace dpi {
namespace {

using SetContext = BOOL(WINAPI*)(HANDLE);
using GetForWindow = UINT(WINAPI*)(HWND);
using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));

template <typename F>
F User32(const char* name) {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(user32, name)))
                  : nullptr;
}

}  // namespace

void BecomeAware() {
    if (auto set = User32<SetContext>("SetProcessDpiAwarenessContext")) {
        if (set(kPerMonitorAwareV2)) return;
    }
    ::SetProcessDPIAware();
}

int ForWindow(HWND window) {
    static const auto get = User32<GetForWindow>("GetDpiForWindow");
    if (get && window) {
        const UINT value = get(window);
        if (value > 0) return static_cast<int>(value);
    }
    HDC screen = ::GetDC(nullptr);
    const int value = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : Standard;
    if (screen) ::ReleaseDC(nullptr, screen);
    return value > 0 ? value : Standard;
}

int FromTwips(int twips, int dpi) { return ::MulDiv(twips, dpi, 1440); }

int FontHeight(double points, int dpi) {
    return -static_cast<int>(std::lround(points * dpi / 72.0));
}

SIZE OuterSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi) {
    RECT r{0, 0, clientWidth, clientHeight};
    static const auto adjust = User32<AdjustForDpi>("AdjustWindowRectExForDpi");
    if (!(adjust && adjust(&r, style, FALSE, exStyle, static_cast<UINT>(dpi)))) {
        ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    }
    return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace dpi
