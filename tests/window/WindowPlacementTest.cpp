// Where the windows open: inside the screen's area without its task bar, at every scale.

#include "window/WindowPlacement.h"

#include <gtest/gtest.h>

#include <cmath>

using placement::Rect;
using placement::Size;

namespace {

struct Screen {
    const char* name;
    int width, height;  // pixels
    double scale;
    bool sideBySide;    // whether both demo windows fit across it
};

// The windows' outer sizes at 96 DPI (the utility's inside is 568 x 422, the cradle window's
// 300 x 518) with a frame of 8 pixels each side and a caption of 31, a task bar of 40.
constexpr int kFrame = 8, kCaption = 31, kTaskBar = 40, kGap = 16;

int Scaled(int pixels, double scale) { return static_cast<int>(std::lround(pixels * scale)); }

Size Outer(int width, int height, double scale) {
    return Size{Scaled(width + 2 * kFrame, scale), Scaled(height + kFrame + kCaption, scale)};
}

bool Inside(const Rect& r, const Rect& area) {
    return r.left >= area.left && r.top >= area.top && r.right() <= area.right() &&
           r.bottom() <= area.bottom();
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

const Screen kScreens[] = {
    {"1366x768 at 1", 1366, 768, 1.0, true},
    {"1366x768 at 1.25", 1366, 768, 1.25, true},
    {"1366x768 at 1.5", 1366, 768, 1.5, false},
    {"1920x1080 at 2", 1920, 1080, 2.0, true},
    {"1920x1080 at 1", 1920, 1080, 1.0, true},
};

}  // namespace

TEST(WindowPlacement, BothWindowsOpenInsideTheAreaLeftByTheTaskBar) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        const Rect area{0, 0, s.width, s.height - Scaled(kTaskBar, s.scale)};
        const Size main = Outer(568, 422, s.scale);
        const Size cradle = Outer(300, 518, s.scale);

        const Rect alone = placement::Centred(main, area);
        EXPECT_TRUE(Inside(alone, area));
        EXPECT_LE(std::abs((alone.left - area.left) - (area.right() - alone.right())), 1);
        EXPECT_LE(std::abs((alone.top - area.top) - (area.bottom() - alone.bottom())), 1);

        const placement::Pair pair = placement::Beside(main, cradle, area, Scaled(kGap, s.scale));
        EXPECT_TRUE(Inside(pair.main, area));
        EXPECT_TRUE(Inside(pair.companion, area));
        EXPECT_EQ(pair.main.width, main.width);
        EXPECT_EQ(pair.main.height, main.height);
        EXPECT_EQ(pair.companion.width, cradle.width);
        EXPECT_EQ(pair.companion.height, std::min(cradle.height, area.height));
        EXPECT_EQ(!Overlap(pair.main, pair.companion), s.sideBySide);
        if (s.sideBySide) {
            // Centred together, the cradle window to the right with the gap between.
            EXPECT_EQ(pair.companion.left, pair.main.right() + Scaled(kGap, s.scale));
            EXPECT_LE(std::abs((pair.main.left - area.left) -
                               (area.right() - pair.companion.right())), 1);
        } else {
            EXPECT_EQ(pair.main, alone);
        }
    }
}

TEST(WindowPlacement, AnAreaThatDoesNotStartAtTheScreensCornerAndAWindowLargerThanIt) {
    // A task bar on the left and at the top.
    const Rect area{100, 50, 1000, 600};
    EXPECT_EQ(placement::Centred(Size{400, 200}, area), (Rect{400, 250, 400, 200}));
    // Too large: the caption stays on the screen.
    EXPECT_EQ(placement::Centred(Size{1200, 700}, area), (Rect{100, 50, 1200, 700}));
    // A companion taller than the area is cut to it; over the main window it stays inside.
    const placement::Pair pair = placement::Beside(Size{900, 500}, Size{300, 800}, area, 10);
    EXPECT_EQ(pair.main, (Rect{150, 100, 900, 500}));
    EXPECT_EQ(pair.companion, (Rect{450, 50, 300, 600}));
}
