// The window as built: caption, border, geometry, controls and their settings.

#include "WindowRig.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Placed {
    const char* name;
    int left, top, width, height;  // twips, as in the reference layout
};

QRect FromTwips(const Placed& p) {
    return QRect(p.left / 15, p.top / 15, p.width / 15, p.height / 15);
}

}  // namespace

TEST(WindowLayout, CaptionBorderAndPlace) {
    WindowRig rig;
    TracerWindow& w = rig.window;

    EXPECT_EQ(w.windowTitle().toStdString(), "Halvorn  -  VANTO Tracer Firmware Upgrade Utility");
    EXPECT_EQ(w.objectName(), "frmTestVT4");
    EXPECT_EQ(w.size(), QSize(8520 / 15, 6330 / 15));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(w.pos(), QPoint(5040 / 15, 3510 / 15));

    const Qt::WindowFlags flags = w.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Window));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
}

TEST(WindowLayout, ControlsStandWhereTheReferenceLayoutPutsThem) {
    WindowRig rig;
    const Placed table[] = {
        {"txtSN", 240, 480, 3495, 360},          {"txtResult", 5520, 480, 2655, 375},
        {"txtStatus", 240, 1200, 7935, 3135},    {"cmdStop", 240, 4560, 2325, 615},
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

TEST(WindowLayout, ButtonCaptionsAndTheInvisibleRamWrite) {
    WindowRig rig;
    const std::pair<Button, const char*> captions[] = {
        {Button::Stop, "Identify Tracer"}, {Button::UpgradeFirmware, "Upgrade Firmware"},
        {Button::RestoreComm, "Restore Comm"}, {Button::Test, "Test Tracer"},
        {Button::USBRefresh, "Refresh USB"}, {Button::Close, "Exit"}, {Button::RAMWrite, "RAM Write"},
    };
    for (const auto& [b, caption] : captions) EXPECT_EQ(rig.button(b)->text(), caption);

    rig.window.show();
    EXPECT_FALSE(rig.button(Button::RAMWrite)->isVisible());
    EXPECT_TRUE(rig.button(Button::Close)->isVisible());
}

TEST(WindowLayout, TextBoxSettings) {
    WindowRig rig;
    auto* sn = rig.window.findChild<QPlainTextEdit*>("txtSN");
    auto* status = rig.window.findChild<QPlainTextEdit*>("txtStatus");
    auto* result = rig.window.findChild<QLineEdit*>("txtResult");

    EXPECT_TRUE(sn->isReadOnly());
    EXPECT_TRUE(status->isReadOnly());
    EXPECT_EQ(status->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(result->isReadOnly());
    EXPECT_TRUE(result->font().bold());
    EXPECT_DOUBLE_EQ(result->font().pointSizeF(), 9.75);
}

TEST(WindowLayout, TestTimerIsCreatedDisabledWithIntervalAndTag) {
    WindowRig rig;
    QTimer* timer = rig.window.findChild<QTimer*>("tmrTest");
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(timer->property("tag").toString(), "0");
    EXPECT_FALSE(rig.panel().timerEnabled());
}
