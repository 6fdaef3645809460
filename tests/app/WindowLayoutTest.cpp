// The window as built: caption, border, geometry, controls and their settings.

#include "QtWindowRig.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct Placed {
    const char* name;
    int left, top, width, height;  // twips, as in the reference layout
};

QRect FromTwips(const Placed& p) {
    return QRect(p.left / 15, p.top / 15, p.width / 15, p.height / 15);
}

// What a screen scaled by `scale` shows of the window.
QImage Render(QWidget& window, qreal scale) {
    QImage image(window.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::magenta);
    window.render(&image);
    return image;
}

bool Near(QRgb a, QRgb b) {
    constexpr int kTolerance = 24;
    return std::abs(qRed(a) - qRed(b)) <= kTolerance && std::abs(qGreen(a) - qGreen(b)) <= kTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= kTolerance;
}

// One line of a control's frame: a point on it and the way into the control, in window pixels.
struct Edge {
    const char* side;
    QPoint on;
    QPoint inward;
};

std::vector<Edge> EdgesOf(const QRect& r) {
    const QPoint c = r.center();
    return {{"top", {c.x(), r.top()}, {0, 1}},
            {"bottom", {c.x(), r.bottom()}, {0, -1}},
            {"left", {r.left(), c.y()}, {1, 0}},
            {"right", {r.right(), c.y()}, {-1, 0}}};
}

// The frame line's colour at scale 1 must appear somewhere within one pixel of the line at
// `scale`, on the line through the middle of the edge.
bool LineShows(const QImage& scaled, qreal scale, const Edge& e, QRgb line) {
    const QPointF from = QPointF(e.on - e.inward) * scale;
    const QPointF to = QPointF(e.on + e.inward * 2) * scale;
    const int steps = static_cast<int>(std::ceil(std::max(std::abs(to.x() - from.x()),
                                                          std::abs(to.y() - from.y()))));
    for (int i = 0; i <= steps; ++i) {
        const QPointF p = from + (to - from) * (double(i) / steps);
        const QPoint px(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
        if (scaled.rect().contains(px) && Near(scaled.pixel(px), line)) return true;
    }
    return false;
}

}  // namespace

TEST(WindowLayout, CaptionBorderAndPlace) {
    QtWindowRig rig;
    TracerWindow& w = rig.window;

    EXPECT_EQ(w.windowTitle().toStdString(), "Halvorn  -  VANTO Tracer Firmware Upgrade Utility");
    EXPECT_EQ(w.objectName(), "frmTestVT4");
    EXPECT_EQ(w.size(), QSize(8520 / 15, 6330 / 15));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    // Centred across the screen's area, whatever its size.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(w.geometry()));
    EXPECT_LE(std::abs((w.x() - area.left()) - (area.right() - w.geometry().right())), 1);

    const Qt::WindowFlags flags = w.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Window));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
}

TEST(WindowLayout, ControlsStandWhereTheReferenceLayoutPutsThem) {
    QtWindowRig rig;
    const Placed table[] = {
        {"txtSN", 240, 480, 3495, 360},          {"txtResult", 5520, 480, 2655, 375},
        {"txtStatus", 240, 1200, 7935, 2865},    {"cmdStop", 240, 4560, 2325, 615},
        {"progressUpload", 240, 4110, 7935, 360},
        {"cmdUpgradeFirmware", 3090, 4560, 2310, 615}, {"cmdRestoreComm", 5880, 4560, 2295, 615},
        {"cmdTest", 240, 5400, 2325, 615},       {"cmdUSBRefresh", 3090, 5400, 2325, 615},
        {"cmdClose", 5880, 5400, 2325, 615},     {"cmdRAMWrite", 4200, 240, 855, 615},
    };
    for (const Placed& p : table) {
        auto* w = rig.window.findChild<QWidget*>(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), FromTwips(p)) << p.name;
        EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 9.75) << p.name;
    }

    std::map<int, QLabel*> labels;
    for (auto* l : rig.window.findChildren<QLabel*>("lblTracerType")) {
        labels[l->property("Index").toInt()] = l;
    }
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1]->text(), "Status");
    EXPECT_EQ(labels[1]->geometry(), FromTwips({"", 240, 120, 3375, 255}));
    EXPECT_EQ(labels[2]->text(), "Result:");
    EXPECT_EQ(labels[2]->geometry(), FromTwips({"", 5520, 120, 2175, 255}));

    // The progress bar stays in the gap between the status box and the buttons.
    auto* bar = rig.window.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->geometry().top(), FromTwips(table[2]).bottom());
    EXPECT_LT(bar->geometry().bottom(), FromTwips(table[3]).top());
    EXPECT_TRUE(bar->isHidden());
}

TEST(WindowLayout, FramesStayWholeAtFractionalScaleFactors) {
    QtWindowRig rig;
    rig.window.load();
    rig.window.show();
    const char* const framed[] = {"txtSN", "txtStatus", "txtResult", "cmdStop",
                                  "cmdUpgradeFirmware", "cmdRestoreComm", "cmdTest",
                                  "cmdUSBRefresh", "cmdClose"};
    const QImage plain = Render(rig.window, 1);
    for (qreal scale : {1.25, 1.5, 2.0}) {
        const QImage scaled = Render(rig.window, scale);
        for (const char* name : framed) {
            auto* control = rig.window.findChild<QWidget*>(name);
            ASSERT_NE(control, nullptr) << name;
            for (const Edge& e : EdgesOf(control->geometry())) {
                const QRgb line = plain.pixel(e.on);
                ASSERT_FALSE(Near(line, plain.pixel(e.on + e.inward * 3))) << name << " " << e.side;
                EXPECT_TRUE(LineShows(scaled, scale, e, line))
                    << name << " loses its " << e.side << " line at scale " << scale;
            }
        }
    }
}

TEST(WindowLayout, ButtonCaptionsAndTheInvisibleRamWrite) {
    QtWindowRig rig;
    const std::pair<Button, const char*> captions[] = {
        {Button::IdentifyTracer, "Identify Tracer"}, {Button::UpgradeFirmware, "Upgrade Firmware"},
        {Button::RestoreComm, "Restore Comm"}, {Button::TestTracer, "Test Tracer"},
        {Button::RefreshUSB, "Refresh USB"}, {Button::Exit, "Exit"},
        {Button::RAMWrite, "RAM Write"},
    };
    // The captions' text as it was, one letter marked as the access key.
    for (const auto& [b, caption] : captions) {
        EXPECT_EQ(rig.button(b)->text().remove('&'), caption);
    }

    rig.window.show();
    EXPECT_FALSE(rig.button(Button::RAMWrite)->isVisible());
    EXPECT_TRUE(rig.button(Button::Exit)->isVisible());
}

TEST(WindowLayout, TextBoxSettings) {
    QtWindowRig rig;
    auto* sn = rig.window.findChild<QPlainTextEdit*>("txtSN");
    auto* status = rig.window.findChild<QPlainTextEdit*>("txtStatus");
    auto* result = rig.window.findChild<QPlainTextEdit*>("txtResult");

    EXPECT_TRUE(sn->isReadOnly());
    EXPECT_TRUE(status->isReadOnly());
    EXPECT_EQ(status->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(result->isReadOnly());
    EXPECT_TRUE(result->font().bold());
    EXPECT_DOUBLE_EQ(result->font().pointSizeF(), 9.75);
}

TEST(WindowLayout, TestTimerIsCreatedDisabledWithIntervalAndTag) {
    QtWindowRig rig;
    QTimer* timer = rig.window.findChild<QTimer*>("tmrTest");
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(timer->property("tag").toString(), "0");
    EXPECT_FALSE(rig.panel().timerEnabled());
}
