#include "win32/Win32TimerSource.h"

#include <chrono>
#include <cmath>

namespace {

const wchar_t* const kClassName = L"TracerTestTimer";
constexpr UINT_PTR kTimerId = 1;

void RegisterClassOnce() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        return ::RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

}  // namespace

Win32TimerSource::Win32TimerSource() {
    RegisterClassOnce();
    window_ = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    if (!window_) return;
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
}

Win32TimerSource::~Win32TimerSource() {
    if (!window_) return;
    ::KillTimer(window_, kTimerId);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
}

double Win32TimerSource::now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Win32TimerSource::arm(double seconds, std::function<void()> fire) {
    if (!window_) return;
    fire_ = std::move(fire);
    // Whole milliseconds, rounded up, so that the wake-up never comes before its time; the
    // system's shortest timer is USER_TIMER_MINIMUM.
    const double ms = std::ceil(seconds * 1000.0);
    const UINT due = ms < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM
                     : ms > USER_TIMER_MAXIMUM ? USER_TIMER_MAXIMUM
                                               : static_cast<UINT>(ms);
    ::SetTimer(window_, kTimerId, due, nullptr);
}

void Win32TimerSource::disarm() {
    if (window_) ::KillTimer(window_, kTimerId);
    fire_ = nullptr;
}

void Win32TimerSource::onTimer() {
    // A Win32 timer repeats: this one fires once, and the test timer arms the next wake-up.
    ::KillTimer(window_, kTimerId);
    const std::function<void()> fire = std::move(fire_);
    fire_ = nullptr;
    if (fire) fire();
}

LRESULT CALLBACK Win32TimerSource::WindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == WM_TIMER && wParam == kTimerId) {
        auto* source =
            reinterpret_cast<Win32TimerSource*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (source) source->onTimer();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}
