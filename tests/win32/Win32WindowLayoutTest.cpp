// The Win32 window as built from the shared control table: caption, border, every control's
// place at the monitor's DPI, fonts, visibility and tab order.

#include "Win32WindowRig.h"

#include "window/ControlTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

int Px(int twips, int dpi) { return ::MulDiv(twips, dpi, 1440); }

LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    ::GetObjectW(handle, sizeof font, &font);
    return font;
}

}  // namespace

TEST(Win32WindowLayout, CaptionAndAFixedBorderWithoutCloseOrMaximiseBox) {
    Win32WindowRig rig;
    EXPECT_EQ(ShownText(rig.window.handle()), "Halvorn  -  VANTO Tracer Firmware Upgrade Utility");
    const LONG_PTR style = ::GetWindowLongPtrW(rig.window.handle(), GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(style & (WS_SYSMENU | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
}

TEST(Win32WindowLayout, EveryControlIsPlacedFromTwipsAtEachDpi) {
    Win32WindowRig rig;
    for (int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        rig.window.applyDpi(dpi);
        EXPECT_EQ(rig.window.dpi(), dpi);

        RECT client{};
        ::GetClientRect(rig.window.handle(), &client);
        EXPECT_EQ(client.right, Px(layout::kWindow.width, dpi));
        EXPECT_EQ(client.bottom, Px(layout::kWindow.height, dpi));

        for (const window::ControlSpec& spec : window::Controls()) {
            SCOPED_TRACE(spec.name);
            HWND control = rig.window.control(spec.name, spec.index);
            ASSERT_NE(control, nullptr);
            const RECT r = PlaceInParent(control);
            EXPECT_EQ(r.left, Px(spec.place.left, dpi));
            EXPECT_EQ(r.top, Px(spec.place.top, dpi));
            EXPECT_EQ(r.right - r.left, Px(spec.place.width, dpi));
            EXPECT_EQ(r.bottom - r.top, Px(spec.place.height, dpi));
            EXPECT_EQ(SetVisible(control), spec.visible);
            if (spec.kind == window::ControlKind::Label) {
                EXPECT_EQ(ShownText(control), spec.caption);
            }
            // A button's caption with its access key marked.
            if (spec.kind == window::ControlKind::CommandButton) {
                EXPECT_EQ(ShownText(control), window::MarkedCaption(spec));
            }
            // The controls' font at the DPI: 9.75 points, the bar's too; the verdict bold.
            const double points = spec.kind == window::ControlKind::ProgressBar
                                      ? layout::kProgressFontPoints
                                      : layout::kFontPoints;
            const LOGFONTW font = FontOf(control);
            EXPECT_EQ(font.lfHeight, -std::lround(points * dpi / 72.0));
            EXPECT_EQ(font.lfWeight >= FW_BOLD, spec.kind == window::ControlKind::ResultBox);
            EXPECT_EQ(Utf8FromWide(font.lfFaceName, std::wcslen(font.lfFaceName)),
                      window::kFontFamily);
        }
    }
}

TEST(Win32WindowLayout, TabGoesThroughTheControlsInTheTablesOrder) {
    Win32WindowRig rig;
    std::vector<HWND> expected;
    for (const window::ControlSpec& spec : window::Controls()) {
        HWND control = rig.window.control(spec.name, spec.index);
        const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
        if ((style & WS_TABSTOP) && SetVisible(control) && ::IsWindowEnabled(control)) {
            expected.push_back(control);
        }
    }
    ASSERT_FALSE(expected.empty());
    std::vector<HWND> visited{expected.front()};
    for (std::size_t i = 1; i < expected.size(); ++i) {
        visited.push_back(::GetNextDlgTabItem(rig.window.handle(), visited.back(), FALSE));
    }
    EXPECT_EQ(visited, expected);
    // After the last comes the first again.
    EXPECT_EQ(::GetNextDlgTabItem(rig.window.handle(), visited.back(), FALSE), expected.front());
}
