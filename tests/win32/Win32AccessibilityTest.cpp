// The Win32 windows as a screen reader and a keyboard user meet them: each control's name read
// through the system's accessibility API, the read-only boxes, the verdict's live region, the
// access keys through the dialog navigation, the cradle window in plain words.

#include "Win32WindowRig.h"

#include "win32/MessagePump.h"
#include "win32/Win32CradleWindow.h"
#include "window/ControlTable.h"
#include "window/CradleControls.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <string>
#include <vector>

namespace {

const IID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

VARIANT Self() {
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

// What a screen reader reads of a control: its name and its state.
struct Read {
    std::string name;
    long state = 0;
    bool found = false;
};

Read ReadAccessible(HWND control) {
    Read read;
    IAccessible* acc = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), kIAccessible,
                                            reinterpret_cast<void**>(&acc))) ||
        !acc) {
        return read;
    }
    read.found = true;
    BSTR name = nullptr;
    if (SUCCEEDED(acc->get_accName(Self(), &name)) && name) {
        read.name = Utf8FromWide(name, ::SysStringLen(name));
        ::SysFreeString(name);
    }
    VARIANT state;
    ::VariantInit(&state);
    if (SUCCEEDED(acc->get_accState(Self(), &state)) && state.vt == VT_I4) read.state = state.lVal;
    acc->Release();
    return read;
}

// The live-region changes announced while it lives (delivered through the thread's messages).
std::vector<HWND>& Announced() {
    static std::vector<HWND> windows;
    return windows;
}

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD, DWORD) {
    if (object == OBJID_CLIENT) Announced().push_back(window);
}

}  // namespace

TEST(Win32Accessibility, EveryControlIsNamedAfterItsLabelOrPurpose) {
    Win32WindowRig rig;
    for (const window::ControlSpec& spec : window::Controls()) {
        if (spec.kind == window::ControlKind::Label) continue;
        SCOPED_TRACE(spec.name);
        const Read read = ReadAccessible(rig.window.control(spec.name, spec.index));
        ASSERT_TRUE(read.found);
        EXPECT_EQ(read.name, spec.accessibleName);
        const bool box = spec.kind == window::ControlKind::SerialBox ||
                         spec.kind == window::ControlKind::ResultBox ||
                         spec.kind == window::ControlKind::StatusBox;
        if (box) EXPECT_NE(read.state & STATE_SYSTEM_READONLY, 0);
    }
}

TEST(Win32Accessibility, EachVerdictIsAnnouncedAsALiveRegionChange) {
    Win32WindowRig rig;
    rig.load();
    constexpr DWORD kLiveRegionChanged = 0x8019;
    HWINEVENTHOOK hook = ::SetWinEventHook(kLiveRegionChanged, kLiveRegionChanged, nullptr,
                                           &OnEvent, ::GetCurrentProcessId(), 0,
                                           WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    Announced().clear();

    rig.click("cmdStop");
    DispatchPendingMessages();
    ::UnhookWinEvent(hook);

    EXPECT_EQ(rig.shown("txtResult"), "SUCCESS");
    ASSERT_FALSE(Announced().empty());
    EXPECT_EQ(Announced().back(), rig.find("txtResult"));
}

TEST(Win32Keyboard, AltAndTheMarkedLetterPressesTheButton) {
    Win32WindowRig rig;
    rig.load();
    // Alt+I, as the message loop gets it.
    ::PostMessageW(rig.find("cmdStop"), WM_SYSCHAR, L'i', 1 << 29);
    DispatchPendingMessages();
    EXPECT_EQ(rig.shown("txtResult"), "SUCCESS");
}

TEST(Win32CradleAccessibility, ControlsInPlainWordsAndOneStateLine) {
    Win32WindowRig rig;
    Win32CradleWindow cradleWindow(rig.cradle, rig.localTime);
    const std::pair<const char*, const char*> names[] = {
        {cradle::control::kScenarioList, cradle::spoken::kScenarioList},
        {cradle::control::kFaultKind, cradle::spoken::kFaultKind},
        {cradle::control::kFaultCount, cradle::spoken::kFaultCount},
        {cradle::control::kFaultDelay, cradle::spoken::kFaultDelay},
        {cradle::control::kFaultCall, cradle::spoken::kFaultCall},
        {cradle::control::kStateLine, cradle::spoken::kStateLine},
    };
    for (const auto& [control, name] : names) {
        EXPECT_EQ(ReadAccessible(cradleWindow.control(control)).name, name) << control;
    }
    HWND calls = cradleWindow.control(cradle::control::kFaultCall);
    EXPECT_NE(::SendMessageW(calls, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(L"Open device")),
              CB_ERR);
    EXPECT_EQ(::SendMessageW(calls, CB_FINDSTRING, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(L"FT_")),
              CB_ERR);
    const LONG_PTR style = ::GetWindowLongPtrW(cradleWindow.control(cradle::control::kStateLine),
                                               GWL_STYLE);
    EXPECT_EQ(style & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
    EXPECT_NE(style & SS_ENDELLIPSIS, 0);
}
