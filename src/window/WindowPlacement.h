#pragma once

// Where the program's windows open on a screen, in the screen's own pixels at whatever scale:
// inside the area the screen leaves to windows (without its task bar), whatever the window's
// size. The toolkits measure the windows (frame included) and the area, and move the windows.
namespace placement {

struct Size {
    int width = 0;
    int height = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }    // one past the last column
    int bottom() const { return top + height; }   // one past the last row
};

bool operator==(const Rect& a, const Rect& b);

// A window of `size` centred in `area`; one larger than the area keeps its top-left corner, and
// so its caption, inside it.
Rect Centred(Size size, const Rect& area);

struct Pair {
    Rect main;
    Rect companion;
};

// The main window and a companion (the demo's cradle window): side by side, `gap` apart and
// centred together, where both fit across the area; else the main window centred and the
// companion over it, centred on it. The companion's top is the main window's where it fits; the
// companion is never taller than the area (it lays its contents out in the height it gets).
Pair Beside(Size main, Size companion, const Rect& area, int gap);

}  // namespace placement
