#include "window/WindowPlacement.h"

#include <algorithm>

namespace placement {
namespace {

// The start of a length `length` centred in [start, start + room), kept at `start` when it does
// not fit.
int CentredStart(int start, int room, int length) {
    return start + std::max(0, (room - length) / 2);
}

// `start` moved back so that `length` ends inside [areaStart, areaStart + room), never before
// areaStart.
int KeptInside(int start, int length, int areaStart, int room) {
    return std::max(areaStart, std::min(start, areaStart + room - length));
}

}  // namespace

bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

Rect Centred(Size size, const Rect& area) {
    return Rect{CentredStart(area.left, area.width, size.width),
                CentredStart(area.top, area.height, size.height), size.width, size.height};
}

Pair Beside(Size main, Size companion, const Rect& area, int gap) {
    companion.height = std::min(companion.height, area.height);
    Pair pair;
    const int together = main.width + gap + companion.width;
    if (together <= area.width) {
        const Rect both = Centred(Size{together, main.height}, area);
        pair.main = Rect{both.left, both.top, main.width, main.height};
        pair.companion = Rect{both.left + main.width + gap,
                              KeptInside(both.top, companion.height, area.top, area.height),
                              companion.width, companion.height};
        return pair;
    }
    pair.main = Centred(main, area);
    const Rect over = Centred(companion, pair.main);
    pair.companion = Rect{KeptInside(over.left, companion.width, area.left, area.width),
                          KeptInside(over.top, companion.height, area.top, area.height),
                          companion.width, companion.height};
    return pair;
}

}  // namespace placement
