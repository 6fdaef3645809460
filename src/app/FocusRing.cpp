#include "app/FocusRing.h"

#include <QApplication>
#include <QRegion>

FocusRing::FocusRing(QWidget* window) : QWidget(window) {
    setObjectName("focusRing");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QPalette ring = palette();
    ring.setColor(QPalette::Window, ring.color(QPalette::Active, QPalette::Highlight));
    setPalette(ring);
    setAutoFillBackground(true);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusRing::follow(QWidget* focused) {
    QWidget* window = parentWidget();
    if (!focused || focused == window || focused->parentWidget() != window) {
        hide();
        return;
    }
    const int outside = kWidth + kGap;
    const QRect outer = focused->geometry().adjusted(-outside, -outside, outside, outside);
    setGeometry(outer);
    const QRect local(QPoint(0, 0), outer.size());
    setMask(QRegion(local) - QRegion(local.adjusted(kWidth, kWidth, -kWidth, -kWidth)));
    show();
    raise();
}
