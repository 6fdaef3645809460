#include "win32/Win32CradleWindow.h"

#include "base/LocalTime.h"
#include "link/DriverCall.h"
#include "platform/win32/WideText.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "win32/AccessibleControls.h"
#include "win32/Dpi.h"
#include "win32/ScreenArea.h"
#include "win32/TopWindow.h"
#include "window/CradleControls.h"
#include "window/WindowLayout.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const wchar_t* const kClassName = L"TracerVirtualCradle";
// The names both cradle windows give their controls.
namespace names = cradle::control;
constexpr int kFirstChildId = 2000;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;
// The inside of the window at 96 DPI; each control's place below is in the same pixels.
constexpr int kClientWidth = 300;
constexpr int kClientHeight = 498;
// The scenario list's place: the part of the window that gives up height on a small screen,
// down to a few lines; what lies below it moves up as much.
constexpr LONG kListTop = 26;
constexpr LONG kListBottom = 206;
constexpr LONG kShortestList = 60;


std::string TextOf(HWND control) {
    const int length = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(control, text.data(), length + 1);
    return Utf8FromWide(text.data(), static_cast<std::size_t>(got > 0 ? got : 0));
}

LRESULT SelectedData(HWND combo) {
    const LRESULT index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? 0 : ::SendMessageW(combo, CB_GETITEMDATA, index, 0);
}

void AddItem(HWND combo, const std::string& text, LPARAM data) {
    const LRESULT index =
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(text).c_str()));
    ::SendMessageW(combo, CB_SETITEMDATA, index, data);
}

std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

Win32CradleWindow::Win32CradleWindow(SimCradle& cradle, LocalTime& localTime)
    : cradle_(cradle), localTime_(localTime), inCradle_(cradle::kFirstScenario) {
    window_ = top_window::Create(this, kClassName, WideFromUtf8(cradle::Caption).c_str(),
                                 kWindowStyle, kWindowExStyle);
    buildControls();
    applyDpi(dpi::ForWindow(window_));
    showState(cradle::kReadyEvent);
}

Win32CradleWindow::~Win32CradleWindow() {
    top_window::Destroy(window_);
    if (font_) ::DeleteObject(font_);
    if (boldFont_) ::DeleteObject(boldFont_);
}

HWND Win32CradleWindow::add(const std::string& name, const wchar_t* className,
                            const std::string& text, DWORD style, RECT place, DWORD exStyle) {
    const int id = kFirstChildId + static_cast<int>(children_.size());
    HWND control = ::CreateWindowExW(exStyle, className, WideFromUtf8(text).c_str(),
                                     WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                     ::GetModuleHandleW(nullptr), nullptr);
    children_.push_back({name, control, place});
    return control;
}

void Win32CradleWindow::buildControls() {
    const DWORD label = SS_LEFT | SS_NOPREFIX;
    const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
    add(names::kTracerGroup, L"BUTTON", cradle::kTracerGroup, BS_GROUPBOX, {8, 6, 292, 246});
    HWND list = add(names::kScenarioList, L"LISTBOX", "",
                    WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                        LBS_NOINTEGRALHEIGHT,
                    {16, 26, 284, 206}, WS_EX_CLIENTEDGE);
    NameForScreenReader(list, cradle::spoken::kScenarioList);
    for (const ScenarioInfo& s : Scenarios()) {
        scenarios_.push_back(s.name);
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(s.name).c_str()));
        if (s.name == inCradle_) {
            ::SendMessageW(list, LB_SETCURSEL, scenarios_.size() - 1, 0);
        }
    }
    add(names::PutIn, L"BUTTON", cradle::kPutInCaption, button, {16, 212, 284, 238});

    add(names::kUsbGroup, L"BUTTON", cradle::kUsbGroup, BS_GROUPBOX, {8, 250, 292, 298});
    add(names::kPlug, L"BUTTON", cradle::kPlugInCaption, button, {16, 266, 148, 290});
    add(names::kUnplug, L"BUTTON", cradle::kUnplugCaption, button, {152, 266, 284, 290});

    add(names::kFaultGroup, L"BUTTON", cradle::kFaultGroup, BS_GROUPBOX, {8, 302, 292, 462});
    add("faultKindLabel", L"STATIC", cradle::kFaultLabel, label, {16, 322, 92, 342});
    HWND fault = add(names::kFaultKind, L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                     {96, 318, 284, 518});
    NameForScreenReader(fault, cradle::spoken::kFaultKind);
    for (const cradle::FaultChoice& choice : cradle::FaultChoices()) {
        AddItem(fault, choice.label, static_cast<LPARAM>(choice.fault));
    }
    ::SendMessageW(fault, CB_SETCURSEL, 0, 0);

    add("faultCountLabel", L"STATIC", cradle::kCountLabel, label, {16, 350, 92, 370});
    HWND count = add(names::kFaultCount, L"EDIT", std::to_string(cradle::kMinCount),
                     WS_TABSTOP | ES_NUMBER, {96, 346, 180, 368}, WS_EX_CLIENTEDGE);
    HWND spin = add("faultCountSpin", UPDOWN_CLASSW, "",
                    UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                    {180, 346, 196, 368});
    NameForScreenReader(count, cradle::spoken::kFaultCount);
    ::SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(count), 0);
    ::SendMessageW(spin, UDM_SETRANGE32, cradle::kMinCount, cradle::kMaxCount);
    ::SendMessageW(spin, UDM_SETPOS32, 0, cradle::kMinCount);

    add("faultDelayLabel", L"STATIC", cradle::kDelayLabel, label, {16, 378, 92, 398});
    HWND delay = add(names::kFaultDelay, L"EDIT", OneDecimal(cradle::kDefaultDelaySeconds),
                     WS_TABSTOP | ES_AUTOHSCROLL, {96, 374, 180, 396}, WS_EX_CLIENTEDGE);
    NameForScreenReader(delay, cradle::spoken::kFaultDelay);
    add("faultDelayUnit", L"STATIC", "s", label, {186, 378, 200, 398});

    add("faultCallLabel", L"STATIC", cradle::kCallLabel, label, {16, 406, 92, 426});
    HWND call = add(names::kFaultCall, L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                    {96, 402, 284, 602});
    NameForScreenReader(call, cradle::spoken::kFaultCall);
    for (DriverCall c : kDriverCalls) {
        AddItem(call, cradle::CallInPlainWords(c), static_cast<LPARAM>(c));
    }
    ::SendMessageW(call, CB_SETCURSEL, 0, 0);
    add(names::kArmFault, L"BUTTON", cradle::kArmCaption, button, {96, 430, 284, 454});

    // One line of its own: a long event ends in an ellipsis and never moves a control.
    HWND state = add(names::kStateLine, L"STATIC", "", SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS | SS_NOPREFIX,
                     {8, 470, 292, 490});
    NameForScreenReader(state, cradle::spoken::kStateLine);
}

void Win32CradleWindow::applyDpi(int dpi) {
    if (dpi <= 0) return;
    dpi_ = dpi;
    if (font_) ::DeleteObject(font_);
    if (boldFont_) ::DeleteObject(boldFont_);
    const std::wstring family = L"MS Shell Dlg 2";
    font_ = ::CreateFontW(dpi::FontHeight(layout::kFontPoints - 1.0, dpi), 0, 0, 0, FW_NORMAL, 0,
                          0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, family.c_str());
    boldFont_ = ::CreateFontW(dpi::FontHeight(layout::kFontPoints - 1.0, dpi), 0, 0, 0, FW_BOLD,
                              0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                              family.c_str());
    auto scale = [dpi](LONG px) { return ::MulDiv(px, dpi, dpi::Standard); };
    for (const Child& c : children_) {
        ::SendMessageW(c.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        const RECT r = shortened(c.place);
        ::MoveWindow(c.handle, scale(r.left), scale(r.top), scale(r.right - r.left),
                     scale(r.bottom - r.top), FALSE);
    }
    // The spin box sits again at the right of its edit box.
    ::SendMessageW(control("faultCountSpin"), UDM_SETBUDDY,
                   reinterpret_cast<WPARAM>(control(names::kFaultCount)), 0);
    ::SendMessageW(control(names::kScenarioList), LB_SETITEMHEIGHT, 0, scale(18));
    const SIZE outer = dpi::OuterSize(scale(kClientWidth), scale(kClientHeight - shortenedBy_),
                                      kWindowStyle, kWindowExStyle, dpi);
    ::SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(window_, nullptr, TRUE);
}

RECT Win32CradleWindow::shortened(RECT place) const {
    if (shortenedBy_ <= 0) return place;
    // The list and the group around it lose the height; everything below moves up.
    if (place.top <= kListTop && place.bottom >= kListBottom) {
        place.bottom -= shortenedBy_;
    } else if (place.top >= kListBottom) {
        place.top -= shortenedBy_;
        place.bottom -= shortenedBy_;
    }
    return place;
}

void Win32CradleWindow::fitHeight(int height) {
    // Taller than that: the list gives up the difference, at 96 DPI.
    const int full = OuterSizeOf(window_).height + ::MulDiv(shortenedBy_, dpi_, dpi::Standard);
    const int missing = full - height;
    const LONG wanted = missing > 0 ? ::MulDiv(missing, dpi::Standard, dpi_) + 1 : 0;
    shortenedBy_ = std::min(wanted, kListBottom - kListTop - kShortestList);
    applyDpi(dpi_);
}

void Win32CradleWindow::showAt(int left, int top, int height) {
    if (height > 0) fitHeight(height);
    ::SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::ShowWindow(window_, SW_SHOWNOACTIVATE);
    ::UpdateWindow(window_);
}

HWND Win32CradleWindow::control(const std::string& name) const {
    for (const Child& c : children_) {
        if (c.name == name) return c.handle;
    }
    return nullptr;
}

void Win32CradleWindow::putInSelected() {
    const LRESULT index = ::SendMessageW(control(names::kScenarioList), LB_GETCURSEL, 0, 0);
    if (index == LB_ERR || index < 0 || static_cast<std::size_t>(index) >= scenarios_.size()) {
        return;
    }
    const std::string& name = scenarios_[static_cast<std::size_t>(index)];
    const std::string event = cradle::PutIn(cradle_, name, localTime_.now());
    inCradle_ = name;
    ::InvalidateRect(control(names::kScenarioList), nullptr, TRUE);
    showState(event);
}

void Win32CradleWindow::setPlugged(bool plugged) { showState(cradle::SetPlugged(cradle_, plugged)); }

void Win32CradleWindow::armFault() {
    cradle::FaultRequest request;
    request.fault = static_cast<cradle::Fault>(SelectedData(control(names::kFaultKind)));
    request.count = std::atoi(TextOf(control(names::kFaultCount)).c_str());
    std::string delay = TextOf(control(names::kFaultDelay));
    for (char& c : delay) {
        if (c == ',') c = '.';
    }
    request.delaySeconds = std::strtod(delay.c_str(), nullptr);
    request.call = static_cast<DriverCall>(SelectedData(control(names::kFaultCall)));
    showState(cradle::Arm(cradle_, request));
}

void Win32CradleWindow::showState(const std::string& event) {
    state_ = cradle::kStateLine(cradle_, event);
    ::SetWindowTextW(control(names::kStateLine), WideFromUtf8(state_).c_str());
}

void Win32CradleWindow::drawScenario(const DRAWITEMSTRUCT& item) const {
    if (item.itemID == static_cast<UINT>(-1)) return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    RECT r = item.rcItem;
    ::FillRect(item.hDC, &r, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const std::string& name = scenarios_[item.itemID];
    // The tracer in the cradle stands out in bold, whichever line is selected.
    const HGDIOBJ old = ::SelectObject(item.hDC, name == inCradle_ ? boldFont_ : font_);
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    r.left += ::MulDiv(4, dpi_, dpi::Standard);
    const std::wstring text = WideFromUtf8(name);
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &r,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(item.hDC, old);
    if (item.itemState & ODS_FOCUS) ::DrawFocusRect(item.hDC, &item.rcItem);
}

LRESULT Win32CradleWindow::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const auto from = reinterpret_cast<HWND>(lParam);
            const WORD code = HIWORD(wParam);
            if (code == BN_CLICKED && from == control(names::PutIn)) putInSelected();
            if (code == LBN_DBLCLK && from == control(names::kScenarioList)) putInSelected();
            if (code == BN_CLICKED && from == control(names::kPlug)) setPlugged(true);
            if (code == BN_CLICKED && from == control(names::kUnplug)) setPlugged(false);
            if (code == BN_CLICKED && from == control(names::kArmFault)) armFault();
            return 0;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item && item->hwndItem == control(names::kScenarioList)) {
                drawScenario(*item);
                return TRUE;
            }
            break;
        }
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (item) item->itemHeight = static_cast<UINT>(::MulDiv(18, dpi_, dpi::Standard));
            return TRUE;
        }
        case WM_DPICHANGED: {
            applyDpi(HIWORD(wParam));
            top_window::MoveToSuggestedPlace(window, lParam);
            return 0;
        }
        case WM_CLOSE:
            // The cradle window alone does not end the demo: it is only hidden.
            ::ShowWindow(window, SW_HIDE);
            return 0;
        case WM_DESTROY:
            window_ = nullptr;
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}
