#include "win32/Win32TracerWindow.h"

#include "base/NumberFormat.h"
#include "control/Controller.h"
#include "platform/win32/WideText.h"
#include "win32/AccessibleControls.h"
#include "win32/Dpi.h"
#include "win32/ScreenArea.h"
#include "win32/TopWindow.h"
#include "win32/Win32Panel.h"
#include "window/ControlTable.h"

#include <algorithm>

namespace {

const wchar_t* const kClassName = L"TracerUtilityWindow";
// Control IDs: the first control's, the others following in the table's order.
constexpr int kFirstControlId = 1000;

// A fixed single border with a caption and neither a control box nor a maximise button.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

HFONT MakeFont(double points, int weight, int dpi) {
    const std::wstring family = WideFromUtf8(window::kFontFamily);
    return ::CreateFontW(dpi::FontHeight(points, dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, family.c_str());
}

void DeleteFont(HFONT& font) {
    if (font) ::DeleteObject(font);
    font = nullptr;
}

}  // namespace

Win32TracerWindow::Win32TracerWindow(Clock& clock, LocalTime& localTime, FtdiDriver& driver,
                                     const StationFolders& folders,
                                     std::uint16_t interfaceProductIdBase, Pacing pacing) {
    const std::wstring caption = WideFromUtf8(window::Caption);
    window_ = top_window::Create(this, kClassName, caption.c_str(), kWindowStyle, kWindowExStyle);
    dpi_ = dpi::ForWindow(window_);
    buildControls();
    makeFonts();
    layOut();
    placeOnScreen();
    // Access keys underlined and the focus shown from the start, not only once Alt is pressed.
    ::SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL | UISF_HIDEFOCUS),
                   0);

    panel_ = std::make_unique<Win32Panel>(handles_);
    ControllerServices services{clock, *panel_, localTime, driver, folders, interfaceProductIdBase,
                                {}, {}};
    services.pacing = pacing;
    services.decimalSeparator = LocaleDecimalSeparator();
    controller_ = std::make_unique<Controller>(services);
}

Win32TracerWindow::~Win32TracerWindow() {
    // The controller ends before the panel it works on, the panel before the controls.
    controller_.reset();
    panel_.reset();
    top_window::Destroy(window_);
    DeleteFont(font_);
    DeleteFont(boldFont_);
    DeleteFont(barFont_);
}

void Win32TracerWindow::buildControls() {
    handles_.window = window_;
    int id = kFirstControlId;
    for (const window::ControlSpec& spec : window::Controls()) {
        HWND control = addControl(spec, id++);
        controls_.push_back({&spec, control});
        if (spec.kind == window::ControlKind::Label) continue;
        NameForScreenReader(control, spec.accessibleName);
        if (spec.kind != window::ControlKind::ProgressBar) ring_.watch(control);
    }
    // Each new verdict is read out as it is shown.
    MarkLiveRegion(handles_.txtResult);
}

void Win32TracerWindow::placeOnScreen() {
    MoveTo(window_, placement::Centred(OuterSizeOf(window_), WorkArea(window_)));
}

HWND Win32TracerWindow::focusedButton() const {
    HWND focused = ::GetFocus();
    for (const auto& [button, handle] : handles_.buttons) {
        if (handle == focused) return handle;
    }
    return nullptr;
}

HWND Win32TracerWindow::addControl(const window::ControlSpec& spec, int id) {
    const wchar_t* className = L"STATIC";
    DWORD style = WS_CHILD | (spec.visible ? WS_VISIBLE : 0);
    DWORD exStyle = 0;
    switch (spec.kind) {
        case window::ControlKind::Label:
            style |= SS_LEFT | SS_NOPREFIX;
            break;
        case window::ControlKind::SerialBox:
            className = L"EDIT";
            style |= WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case window::ControlKind::ResultBox:
            className = L"EDIT";
            style |= WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case window::ControlKind::StatusBox:
            className = L"EDIT";
            style |= WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case window::ControlKind::ProgressBar:
            style |= SS_OWNERDRAW;
            break;
        case window::ControlKind::CommandButton:
            className = L"BUTTON";
            style |= WS_TABSTOP | BS_PUSHBUTTON;
            break;
    }
    const std::wstring caption = WideFromUtf8(
        spec.kind == window::ControlKind::CommandButton ? window::MarkedCaption(spec) : spec.caption);
    HWND control = ::CreateWindowExW(exStyle, className, caption.c_str(), style, 0, 0, 0, 0,
                                     window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                     ::GetModuleHandleW(nullptr), nullptr);
    switch (spec.kind) {
        case window::ControlKind::SerialBox: handles_.txtSN = control; break;
        case window::ControlKind::ResultBox: handles_.txtResult = control; break;
        case window::ControlKind::StatusBox: handles_.txtStatus = control; break;
        case window::ControlKind::ProgressBar: handles_.progress = control; break;
        case window::ControlKind::CommandButton:
            if (spec.button) handles_.buttons[*spec.button] = control;
            break;
        case window::ControlKind::Label: break;
    }
    return control;
}

void Win32TracerWindow::makeFonts() {
    DeleteFont(font_);
    DeleteFont(boldFont_);
    DeleteFont(barFont_);
    font_ = MakeFont(layout::kFontPoints, FW_NORMAL, dpi_);
    boldFont_ = MakeFont(layout::kFontPoints, FW_BOLD, dpi_);
    barFont_ = MakeFont(layout::kProgressFontPoints, FW_NORMAL, dpi_);
    for (const Placed& c : controls_) {
        HFONT font = c.spec->kind == window::ControlKind::ResultBox     ? boldFont_
                     : c.spec->kind == window::ControlKind::ProgressBar ? barFont_
                                                                       : font_;
        ::SendMessageW(c.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

void Win32TracerWindow::layOut() {
    // The window's inside as large as the reference size, so that every control is whole
    // whatever the border and caption of the system's theme measure.
    const int width = dpi::FromTwips(layout::kWindow.width, dpi_);
    const int height = dpi::FromTwips(layout::kWindow.height, dpi_);
    outer_ = dpi::OuterSize(width, height, kWindowStyle, kWindowExStyle, dpi_);
    ::SetWindowPos(window_, nullptr, 0, 0, outer_.cx, outer_.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Where the border the system draws is not what it computed (a DPI the system does not
    // scale its frame for), the measured inside corrects the outer size.
    RECT inside{};
    ::GetClientRect(window_, &inside);
    if (inside.right != width || inside.bottom != height) {
        outer_.cx += width - inside.right;
        outer_.cy += height - inside.bottom;
        ::SetWindowPos(window_, nullptr, 0, 0, outer_.cx, outer_.cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (const Placed& c : controls_) {
        const layout::Place& p = c.spec->place;
        ::MoveWindow(c.handle, dpi::FromTwips(p.left, dpi_), dpi::FromTwips(p.top, dpi_),
                     dpi::FromTwips(p.width, dpi_), dpi::FromTwips(p.height, dpi_), FALSE);
    }
    ::InvalidateRect(window_, nullptr, TRUE);
}

void Win32TracerWindow::applyDpi(int dpi) {
    if (dpi <= 0) return;
    dpi_ = dpi;
    makeFonts();
    layOut();
}

HWND Win32TracerWindow::control(const std::string& name, int index) const {
    for (const Placed& c : controls_) {
        if (name == c.spec->name && index == c.spec->index) return c.handle;
    }
    return nullptr;
}

HWND Win32TracerWindow::button(Button button) const {
    auto it = handles_.buttons.find(button);
    return it == handles_.buttons.end() ? nullptr : it->second;
}

void Win32TracerWindow::load() { controller_->load(); }

void Win32TracerWindow::show(int how) {
    ::ShowWindow(window_, how);
    ::UpdateWindow(window_);
}

void Win32TracerWindow::onCommand(int id) {
    const int index = id - kFirstControlId;
    if (index < 0 || index >= static_cast<int>(controls_.size())) return;
    const Placed& placed = controls_[static_cast<std::size_t>(index)];
    // A disabled button takes no click, whoever sends its notification.
    if (placed.spec->button && ::IsWindowEnabled(placed.handle)) {
        controller_->click(*placed.spec->button);
    }
}

LRESULT Win32TracerWindow::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && lParam != 0) onCommand(LOWORD(wParam));
            return 0;
        case WM_CTLCOLORSTATIC: {
            // Read-only edit boxes ask here. The result box has the verdict's colour; the
            // other text boxes stay white, as text boxes that only show text do.
            const auto control = reinterpret_cast<HWND>(lParam);
            const auto dc = reinterpret_cast<HDC>(wParam);
            if (panel_ && control == handles_.txtResult) {
                ::SetBkColor(dc, panel_->resultColourRef());
                ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
                return reinterpret_cast<LRESULT>(panel_->resultBrush());
            }
            if (control == handles_.txtSN || control == handles_.txtStatus) {
                ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
                ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
                return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
            }
            break;
        }
        case WM_PAINT: {
            // The window's own drawing: the focus ring around the focused control.
            PAINTSTRUCT paint;
            HDC dc = ::BeginPaint(window, &paint);
            ring_.draw(dc, dpi_);
            ::EndPaint(window, &paint);
            return 0;
        }
        case DM_GETDEFID:
            // Enter presses the focused button (the dialog navigation asks which one).
            if (HWND focused = focusedButton()) {
                return MAKELRESULT(::GetDlgCtrlID(focused), DC_HASDEFID);
            }
            return 0;
        case WM_ACTIVATE:
            // Activated again: the focus goes back to the control that had it (the system would
            // give it to the window itself).
            if (LOWORD(wParam) != WA_INACTIVE) {
                HWND last = ring_.lastFocused();
                if (last && ::IsWindowEnabled(last) && ::IsWindowVisible(last)) {
                    ::SetFocus(last);
                    return 0;
                }
            }
            break;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (panel_ && item && item->hwndItem == handles_.progress) {
                panel_->drawProgress(*item);
                return TRUE;
            }
            break;
        }
        case WM_GETMINMAXINFO: {
            // The window keeps its size at a scale that makes it larger than the screen.
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            if (outer_.cx > 0 && limits) {
                limits->ptMaxTrackSize.x = std::max(limits->ptMaxTrackSize.x, outer_.cx);
                limits->ptMaxTrackSize.y = std::max(limits->ptMaxTrackSize.y, outer_.cy);
            }
            return 0;
        }
        case WM_SETCURSOR:
            if (panel_ && panel_->busy()) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_DPICHANGED: {
            applyDpi(HIWORD(wParam));
            // The system's suggestion places the window on the new monitor; the size is ours.
            top_window::MoveToSuggestedPlace(window, lParam);
            return 0;
        }
        case WM_CLOSE:
            // Closed by other means than Exit (the task bar, the end of the session): the
            // devices are closed as the window unloads.
            controller_->unload();
            ::DestroyWindow(window);
            return 0;
        case WM_ENDSESSION:
            if (wParam) controller_->unload();
            return 0;
        case WM_DESTROY:
            window_ = nullptr;
            if (quitOnClose_) ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}
