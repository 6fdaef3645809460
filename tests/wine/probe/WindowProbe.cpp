// Looks at and drives the windows of other programs of the same desktop, for tests that run a
// window program as its operator would: reads one call a line from standard input, its fields
// separated by tabs, and answers on standard output.
//
//   wait SECONDS TITLE   until a visible top-level window has exactly this title: ok | timeout
//   gone SECONDS TITLE   until no visible top-level window has it: ok | timeout
//   controls TITLE       the window's controls in creation order (their tab order), one line
//                        each: control ID CLASS ENABLED VISIBLE TEXT; then: end
//   click TITLE CAPTION  clicks the button with this caption (its & marks left out): ok |
//                        disabled | no-control. The click is posted: a long operation it starts
//                        does not hold the probe up.
//   select TITLE ITEM    selects the item with this text in the window's list or combo box as a
//                        click on it does: ok | no-item
//   open TITLE PATH      types PATH as the file name of a file dialog and presses its Open
//                        button: ok | no-control
//   close TITLE          asks the window to close (WM_CLOSE): ok
//   windows              the visible top-level windows: window CLASS TITLE ...; then: end
//   processes            the running programs: process NAME ...; then: end
//   quit
// Every call naming a window that is not there answers no-window; a control that does not answer
// within seconds makes the call answer busy. Texts are UTF-8, with \ TAB CR LF written as
// \\ \t \r \n.
#include "platform/win32/WideText.h"

#include <windows.h>

#include <tlhelp32.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// How long a control of another program may take to answer a message.
constexpr UINT kAnswerMilliseconds = 5000;
// Control IDs of the file dialog's file name: the combo box of the newer layout, the edit box of
// the older one.
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    const int length = ::GetClassNameW(window, name, 256);
    return std::wstring(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

bool IsClass(HWND window, const wchar_t* name) { return ::lstrcmpiW(ClassOf(window).c_str(), name) == 0; }

// A top-level window's title: the system keeps it, no message is sent.
std::wstring TitleOf(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

// Sends a message to a window of another program; nothing when it does not answer in time.
std::optional<LRESULT> Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                               kAnswerMilliseconds, &result)) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(result);
}

// A control's text as the control itself holds it (an edit box keeps its own).
std::optional<std::wstring> ControlText(HWND control) {
    const auto length = Ask(control, WM_GETTEXTLENGTH, 0, 0);
    if (!length) return std::nullopt;
    std::wstring text(static_cast<std::size_t>(*length) + 1, L'\0');
    const auto got = Ask(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    if (!got) return std::nullopt;
    text.resize(static_cast<std::size_t>(*got));
    return text;
}

// A button's caption as the operator reads it: without the & that marks its access key.
std::wstring Caption(std::wstring text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> windows;
    ::EnumWindows(
        [](HWND window, LPARAM list) -> BOOL {
            if (::IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HWND FindTopLevel(const std::wstring& title) {
    for (HWND window : TopLevelWindows()) {
        if (TitleOf(window) == title) return window;
    }
    return nullptr;
}

// Every control below the window, children before their own children, in creation order.
std::vector<HWND> Controls(HWND window) {
    std::vector<HWND> controls;
    ::EnumChildWindows(
        window,
        [](HWND control, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(control);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    return controls;
}

bool WaitUntil(double seconds, bool (*done)(const std::wstring&), const std::wstring& title) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    for (;;) {
        if (done(title)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::string ListControls(HWND window) {
    std::ostringstream out;
    for (HWND control : Controls(window)) {
        const auto text = ControlText(control);
        if (!text) return "busy";
        const auto style = ::GetWindowLongW(control, GWL_STYLE);
        // A button as the operator reads it; the other controls' texts as they are.
        const std::wstring shown = IsClass(control, L"Button") ? Caption(*text) : *text;
        out << "control\t" << ::GetDlgCtrlID(control) << '\t' << Utf8FromWide(ClassOf(control))
            << '\t' << (::IsWindowEnabled(control) ? 1 : 0) << '\t'
            << ((style & WS_VISIBLE) ? 1 : 0) << '\t' << Escaped(Utf8FromWide(shown)) << '\n';
    }
    out << "end";
    return out.str();
}

std::string Click(HWND window, const std::wstring& caption) {
    for (HWND control : Controls(window)) {
        if (!IsClass(control, L"Button")) continue;
        const auto text = ControlText(control);
        if (!text) return "busy";
        if (Caption(*text) != caption) continue;
        if (!::IsWindowEnabled(control)) return "disabled";
        ::PostMessageW(control, BM_CLICK, 0, 0);
        return "ok";
    }
    return "no-control";
}

// Selects `item` in a list box (list) or combo box (!list) and tells its window, as a click does.
std::optional<std::string> SelectIn(HWND control, bool list, const std::wstring& item) {
    const UINT count = list ? LB_GETCOUNT : CB_GETCOUNT;
    const UINT length = list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN;
    const UINT get = list ? LB_GETTEXT : CB_GETLBTEXT;
    const auto items = Ask(control, count, 0, 0);
    if (!items) return "busy";
    for (LRESULT i = 0; i < *items; ++i) {
        const auto size = Ask(control, length, static_cast<WPARAM>(i), 0);
        if (!size || *size < 0) return "busy";
        std::wstring text(static_cast<std::size_t>(*size) + 1, L'\0');
        if (!Ask(control, get, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()))) {
            return "busy";
        }
        text.resize(static_cast<std::size_t>(*size));
        if (text != item) continue;
        if (!Ask(control, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(i), 0)) {
            return "busy";
        }
        const int id = ::GetDlgCtrlID(control);
        ::PostMessageW(::GetParent(control), WM_COMMAND,
                       MAKEWPARAM(id, list ? LBN_SELCHANGE : CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(control));
        return "ok";
    }
    return std::nullopt;
}

std::string Select(HWND window, const std::wstring& item) {
    for (HWND control : Controls(window)) {
        const bool list = IsClass(control, L"ListBox");
        if (!list && !IsClass(control, L"ComboBox")) continue;
        if (auto answer = SelectIn(control, list, item)) return *answer;
    }
    return "no-item";
}

std::string OpenFile(HWND dialog, const std::wstring& path) {
    HWND name = nullptr;
    HWND open = nullptr;
    for (HWND control : Controls(dialog)) {
        const int id = ::GetDlgCtrlID(control);
        const bool shown = (::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
        // Where the operator types: the edit box itself, inside the combo box if there is one.
        if (shown && (id == kFileNameCombo || id == kFileNameEdit) &&
            (!name || IsClass(control, L"Edit"))) {
            name = control;
        }
        if (!open && id == IDOK && IsClass(control, L"Button")) open = control;
    }
    if (!name || !open) return "no-control";
    if (!Ask(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()))) return "busy";
    ::PostMessageW(open, BM_CLICK, 0, 0);
    return "ok";
}

std::string ListWindows() {
    std::ostringstream out;
    for (HWND window : TopLevelWindows()) {
        out << "window\t" << Utf8FromWide(ClassOf(window)) << '\t'
            << Escaped(Utf8FromWide(TitleOf(window))) << '\n';
    }
    out << "end";
    return out.str();
}

std::string ListProcesses() {
    std::ostringstream out;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
             more = ::Process32NextW(snapshot, &entry)) {
            out << "process\t" << Escaped(Utf8FromWide(entry.szExeFile)) << '\n';
        }
        ::CloseHandle(snapshot);
    }
    out << "end";
    return out.str();
}

std::string Answer(const std::vector<std::string>& call) {
    const std::string& name = call[0];
    if (name == "windows") return ListWindows();
    if (name == "processes") return ListProcesses();
    if ((name == "wait" || name == "gone") && call.size() == 3) {
        const double seconds = std::strtod(call[1].c_str(), nullptr);
        const std::wstring title = WideFromUtf8(call[2]);
        const bool done =
            name == "wait"
                ? WaitUntil(seconds, [](const std::wstring& t) { return FindTopLevel(t) != nullptr; }, title)
                : WaitUntil(seconds, [](const std::wstring& t) { return FindTopLevel(t) == nullptr; }, title);
        return done ? "ok" : "timeout";
    }
    if (call.size() < 2) return "unknown call " + name;
    HWND window = FindTopLevel(WideFromUtf8(call[1]));
    if (!window) return "no-window";
    if (name == "controls" && call.size() == 2) return ListControls(window);
    if (name == "close" && call.size() == 2) {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        return "ok";
    }
    if (call.size() != 3) return "unknown call " + name;
    const std::wstring argument = WideFromUtf8(call[2]);
    if (name == "click") return Click(window, argument);
    if (name == "select") return Select(window, argument);
    if (name == "open") return OpenFile(window, argument);
    return "unknown call " + name;
}

}  // namespace

int main() {
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> call = Fields(line);
        if (call.empty()) continue;
        if (call[0] == "quit") break;
        std::cout << Answer(call) << std::endl;
    }
    return 0;
}
