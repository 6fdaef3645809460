#include "app/ScreenPlacement.h"

#include "window/WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

// Between the main window and the cradle window.
constexpr int kGap = 16;

QScreen* ScreenOf(const QWidget& window) {
    QScreen* screen = window.screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

placement::Rect Area(const QWidget& window) {
    const QScreen* screen = ScreenOf(window);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return {area.x(), area.y(), area.width(), area.height()};
}

// The frame around the window's inside: measured once it is shown, else the style's caption.
QSize FrameExtra(const QWidget& window) {
    const QSize extra = window.frameGeometry().size() - window.geometry().size();
    if (window.isVisible() && (extra.width() > 0 || extra.height() > 0)) return extra;
    return QSize(0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

placement::Size OuterSize(const QWidget& window, QSize inside) {
    const QSize outer = inside + FrameExtra(window);
    return {outer.width(), outer.height()};
}

// Moves the window's frame to the rectangle's corner.
void MoveTo(QWidget& window, const placement::Rect& place) { window.move(place.left, place.top); }

}  // namespace

void CentreOnScreen(QWidget& window) {
    MoveTo(window, placement::Centred(OuterSize(window, window.size()), Area(window)));
}

void PlaceBeside(QWidget& main, QWidget& companion) {
    // The size its layout asks for (a window not shown yet has no size of its own).
    const QSize wanted = companion.sizeHint();
    const placement::Pair pair = placement::Beside(
        OuterSize(main, main.size()), OuterSize(companion, wanted), Area(main), kGap);
    MoveTo(main, pair.main);
    const QSize extra = FrameExtra(companion);
    companion.resize(wanted.width(), pair.companion.height - extra.height());
    MoveTo(companion, pair.companion);
}
