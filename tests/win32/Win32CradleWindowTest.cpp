// The demo's "Virtual cradle" on the Win32 API, beside the utility's window on the same
// simulated cradle.

#include "Win32WindowRig.h"

#include "win32/Win32CradleWindow.h"
#include "window/CradleControls.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct CradleRig : Win32WindowRig {
    CradleRig() : Win32WindowRig("healthy"), cradleWindow(cradle, localTime) {}
    void clickCradle(const char* name) {
        ::SendMessageW(cradleWindow.control(name), BM_CLICK, 0, 0);
    }
    void select(const std::string& scenario) {
        HWND list = cradleWindow.control(cradle::control::kScenarioList);
        const LRESULT index = ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(WideFromUtf8(scenario).c_str()));
        ASSERT_NE(index, LB_ERR) << scenario;
        ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    std::map<HWND, RECT> places() {
        std::map<HWND, RECT> all;
        for (HWND c = ::GetWindow(cradleWindow.handle(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            all[c] = PlaceInParent(c);
        }
        return all;
    }
    Win32CradleWindow cradleWindow;
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(Win32CradleWindow, StartsWithTheFirstScenarioChosenAndReady) {
    CradleRig rig;
    EXPECT_EQ(ShownText(rig.cradleWindow.handle()), "Virtual cradle");
    EXPECT_EQ(rig.cradleWindow.scenarioInCradle(), cradle::kFirstScenario);
    HWND list = rig.cradleWindow.control(cradle::control::kScenarioList);
    EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0),
              ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(L"healthy")));
    EXPECT_EQ(rig.cradleWindow.stateLine(), "Ready.  [plugged in]");
    EXPECT_EQ(ShownText(rig.cradleWindow.control(cradle::control::kStateLine)),
              "Ready.  [plugged in]");
}

TEST(Win32CradleWindow, PuttingInATracerChangesWhatIdentifyFinds) {
    CradleRig rig;
    rig.window.load();
    rig.select("empty-cradle");
    rig.clickCradle(cradle::control::PutIn);

    EXPECT_EQ(rig.cradleWindow.scenarioInCradle(), "empty-cradle");
    EXPECT_EQ(rig.cradleWindow.stateLine(), "In the cradle: empty-cradle.  [plugged in]");
    rig.click("cmdStop");
    EXPECT_EQ(rig.shown("txtResult"), "FAIL");
}

TEST(Win32CradleWindow, PlugsAndUnplugsTheInterface) {
    CradleRig rig;
    rig.clickCradle(cradle::control::kUnplug);
    EXPECT_FALSE(rig.cradle.plugged());
    EXPECT_EQ(rig.cradleWindow.stateLine(), "Interface unplugged.  [unplugged]");
    rig.clickCradle(cradle::control::kPlug);
    EXPECT_TRUE(rig.cradle.plugged());
    EXPECT_EQ(rig.cradleWindow.stateLine(), "Interface plugged in.  [plugged in]");
}

TEST(Win32CradleWindow, ArmsTheChosenFaultWithItsCount) {
    CradleRig rig;
    HWND fault = rig.cradleWindow.control(cradle::control::kFaultKind);
    ::SendMessageW(fault, CB_SETCURSEL, 4, 0);  // fail the next driver calls
    ::SetWindowTextW(rig.cradleWindow.control(cradle::control::kFaultCount), L"3");
    HWND call = rig.cradleWindow.control(cradle::control::kFaultCall);
    ::SendMessageW(call, CB_SETCURSEL, 1, 0);

    rig.clickCradle(cradle::control::kArmFault);

    EXPECT_EQ(rig.cradleWindow.stateLine(),
              std::string("Armed: ") + cradle::CallInPlainWords(kDriverCalls[1]) +
                  " fails the next 3 time(s).  [plugged in]");
}

TEST(Win32CradleWindow, ALongStateLineNeverMovesTheControls) {
    CradleRig rig;
    const auto before = rig.places();
    ::SendMessageW(rig.cradleWindow.control(cradle::control::kFaultKind), CB_SETCURSEL, 5, 0);
    ::SetWindowTextW(rig.cradleWindow.control(cradle::control::kFaultCount), L"1000");
    rig.clickCradle(cradle::control::kArmFault);
    rig.clickCradle(cradle::control::kUnplug);
    rig.select("corrupt-header-no-backup");
    rig.clickCradle(cradle::control::PutIn);

    const auto after = rig.places();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [control, place] : before) {
        EXPECT_TRUE(SameRect(place, after.at(control))) << ShownText(control);
    }
}

TEST(Win32CradleWindow, OnAShortScreenItsListGivesUpTheHeight) {
    CradleRig rig;
    HWND window = rig.cradleWindow.handle();
    RECT full{};
    ::GetWindowRect(window, &full);
    HWND list = rig.cradleWindow.control(cradle::control::kScenarioList);
    HWND arm = rig.cradleWindow.control(cradle::control::kArmFault);
    const RECT listBefore = PlaceInParent(list);
    const RECT armBefore = PlaceInParent(arm);
    const int wanted = (full.bottom - full.top) - 60;

    rig.cradleWindow.fitHeight(wanted);

    RECT now{};
    ::GetWindowRect(window, &now);
    EXPECT_LE(now.bottom - now.top, wanted);
    const RECT listAfter = PlaceInParent(list);
    const RECT armAfter = PlaceInParent(arm);
    EXPECT_EQ(listAfter.top, listBefore.top);
    const int given = (listBefore.bottom - listBefore.top) - (listAfter.bottom - listAfter.top);
    EXPECT_GE(given, 60);
    EXPECT_EQ(armBefore.top - armAfter.top, given);

    // Tall enough again: the whole list.
    rig.cradleWindow.fitHeight(full.bottom - full.top + 100);
    EXPECT_TRUE(SameRect(PlaceInParent(list), listBefore));
}
