#include "win32/Win32Panel.h"

#include "base/TimeLeft.h"
#include "platform/win32/WideText.h"
#include "win32/AccessibleControls.h"
#include "win32/Win32TimerSource.h"
#include "window/DisplayText.h"
#include "window/FileDialogStart.h"
#include "window/WindowLayout.h"

#include <commdlg.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

// A Win32 edit box breaks lines only at CR LF.
std::wstring EditText(const std::string& text) { return WideFromUtf8(WithLineBreaks(text, "\r\n")); }

// The longest path the file dialog hands back (the system's long-path limit).
constexpr std::size_t kFileNameCapacity = 32768;

}  // namespace

Win32Panel::Win32Panel(const Win32Controls& controls)
    : WindowPanel(std::make_unique<Win32TimerSource>()),
      c_(controls),
      resultBrush_(::CreateSolidBrush(resultColourRef())) {}

Win32Panel::~Win32Panel() {
    if (busy_) ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    if (resultBrush_) ::DeleteObject(resultBrush_);
}

HWND Win32Panel::boxControl(TextBox box) const {
    switch (box) {
        case TextBox::SN: return c_.txtSN;
        case TextBox::Status: return c_.txtStatus;
        case TextBox::Result: return c_.txtResult;
    }
    return nullptr;
}

HWND Win32Panel::buttonControl(Button button) const {
    auto it = c_.buttons.find(button);
    return it == c_.buttons.end() ? nullptr : it->second;
}

COLORREF Win32Panel::resultColourRef() const {
    const Rgb colour = resultColour();
    return RGB(colour.r, colour.g, colour.b);
}

void Win32Panel::showText(TextBox box, const std::string& text) {
    if (HWND control = boxControl(box)) ::SetWindowTextW(control, EditText(text).c_str());
}

void Win32Panel::announceVerdict(const std::string&) { AnnounceLiveRegion(c_.txtResult); }

void Win32Panel::showResultColour(Rgb colour) {
    HBRUSH old = resultBrush_;
    resultBrush_ = ::CreateSolidBrush(RGB(colour.r, colour.g, colour.b));
    if (c_.txtResult) ::InvalidateRect(c_.txtResult, nullptr, TRUE);
    if (old) ::DeleteObject(old);
}

void Win32Panel::setEnabled(Button button, bool enabled) {
    HWND control = buttonControl(button);
    if (!control) return;
    // The system takes the focus from a button as it is disabled: it waits in the status log,
    // where Space does nothing, until the operation gives it back.
    if (!enabled && ::GetFocus() == control && c_.txtStatus) ::SetFocus(c_.txtStatus);
    ::EnableWindow(control, enabled ? TRUE : FALSE);
}

bool Win32Panel::isEnabled(Button button) const {
    HWND control = buttonControl(button);
    return control && ::IsWindowEnabled(control);
}

void Win32Panel::setFocus(Button button) {
    if (HWND control = buttonControl(button)) ::SetFocus(control);
}

void Win32Panel::repaint(TextBox box) {
    if (HWND control = boxControl(box)) {
        ::RedrawWindow(control, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    }
}

void Win32Panel::repaintAll() {
    if (c_.window) {
        ::RedrawWindow(c_.window, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

void Win32Panel::setBusyPointer(bool busy) {
    busy_ = busy;
    // The window keeps the pointer while busy (WM_SETCURSOR); this shows it at once.
    ::SetCursor(::LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

MsgAnswer Win32Panel::askOperator(const MessageRequest& request) {
    UINT style = MB_APPLMODAL | MB_SETFOREGROUND;
    style |= request.buttons == MsgButtons::YesNo ? MB_YESNO : MB_OK;
    if (request.icon == MsgIcon::Critical) style |= MB_ICONERROR;
    const int answer = ::MessageBoxW(c_.window, EditText(request.text).c_str(),
                                     WideFromUtf8(request.title).c_str(), style);
    return answer == IDYES ? MsgAnswer::Yes : MsgAnswer::No;
}

std::optional<std::string> Win32Panel::chooseFileInDialog(const FileDialogRequest& request) {
    const FileDialogStart start = StartOfFileDialog(request);
    // The one filter entry: its description, then its pattern, each ended by a NUL.
    std::wstring filter = WideFromUtf8(request.filterDescription);
    filter.push_back(L'\0');
    filter += WideFromUtf8(request.filterPattern);
    filter.push_back(L'\0');

    std::wstring folder = WideFromUtf8(start.folder);
    std::replace(folder.begin(), folder.end(), L'/', L'\\');
    std::vector<wchar_t> file(kFileNameCapacity, L'\0');
    const std::wstring preselected = WideFromUtf8(start.fileName);
    if (preselected.size() < file.size()) {
        std::copy(preselected.begin(), preselected.end(), file.begin());
    }

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = c_.window;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   OFN_NOCHANGEDIR;
    if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
    return Utf8FromWide(file.data(), std::wcslen(file.data()));
}

void Win32Panel::showProgress(TransferPhase phase, long done, long total,
                              std::optional<long> secondsLeft) {
    if (!c_.progress) return;
    if (total <= 0) {
        progressText_.clear();
        ::ShowWindow(c_.progress, SW_HIDE);
        return;
    }
    progressTotal_ = total;
    progressDone_ = std::clamp(done, 0L, total);
    progressText_ = ProgressText(phase, done, total, secondsLeft);
    ::ShowWindow(c_.progress, SW_SHOWNA);
    // Transfers run on the window's thread: draw the bar now, not at the next wait.
    ::RedrawWindow(c_.progress, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void Win32Panel::drawProgress(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    RECT frame = item.rcItem;
    ::FillRect(dc, &frame, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    RECT filled = frame;
    const long width = frame.right - frame.left;
    filled.right = frame.left + static_cast<LONG>(
                                    progressTotal_ > 0 ? width * static_cast<double>(progressDone_) /
                                                             static_cast<double>(progressTotal_)
                                                       : 0);
    HBRUSH fill = ::CreateSolidBrush(
        RGB(layout::kProgressFillRed, layout::kProgressFillGreen, layout::kProgressFillBlue));
    ::FillRect(dc, &filled, fill);
    ::DeleteObject(fill);

    // The text, centred, in one dark colour over the light fill and beside it.
    const std::wstring text = WideFromUtf8(progressText_);
    const HGDIOBJ oldFont = ::SelectObject(
        dc, reinterpret_cast<HFONT>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    RECT all = frame;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
}
