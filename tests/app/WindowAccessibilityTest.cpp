// The Qt windows as a screen reader and a keyboard user meet them: names, roles and states read
// through Qt's accessibility interfaces, the access keys, the focus ring, the demo's cradle window in plain words and usable while the main window shows a box.

#include "ModalHelper.h"
#include "QtWindowRig.h"

#include "app/CradleWindow.h"
#include "app/FocusRing.h"
#include "window/ControlTable.h"
#include "window/CradleControls.h"

#include <QAccessible>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {

QAccessibleInterface* Accessible(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(iface, nullptr);
    return iface;
}

std::string NameOf(QObject* object) {
    QAccessibleInterface* iface = Accessible(object);
    return iface ? iface->text(QAccessible::Name).toStdString() : "";
}

// Counts the times Qt tells a window that a modal one blocks it.
struct BlockWatch : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked) ++blocked;
        return false;
    }
    int blocked = 0;
};

}  // namespace

TEST(WindowAccessibility, EveryControlIsNamedAndTheWindowIsAFrame) {
    QtWindowRig rig;
    EXPECT_EQ(Accessible(&rig.window)->role(), QAccessible::Window);
    EXPECT_EQ(NameOf(&rig.window), window::Caption);
    const std::pair<const char*, const char*> names[] = {
        {"txtSN", "Serial number"},       {"txtResult", "Result"},
        {"txtStatus", "Status log"},      {"progressUpload", "Upload progress"},
        {"cmdStop", "Identify Tracer"},   {"cmdUpgradeFirmware", "Upgrade Firmware"},
        {"cmdRestoreComm", "Restore Comm"}, {"cmdTest", "Test Tracer"},
        {"cmdUSBRefresh", "Refresh USB"}, {"cmdClose", "Exit"},
    };
    for (const auto& [control, name] : names) EXPECT_EQ(NameOf(rig.find(control)), name) << control;
    for (const char* box : {"txtSN", "txtResult", "txtStatus"}) {
        const QAccessible::State state = Accessible(rig.find(box))->state();
        EXPECT_TRUE(state.readOnly) << box;
        EXPECT_FALSE(state.editable) << box;
    }
}

TEST(WindowAccessibility, EachButtonHasItsOwnUnderlinedAccessKeyAndItsCaption) {
    QtWindowRig rig;
    std::set<int> keys;
    for (const window::ControlSpec& spec : window::Controls()) {
        if (!spec.button || !spec.visible) continue;
        QPushButton* b = rig.button(*spec.button);
        EXPECT_EQ(b->text().remove('&').toStdString(), spec.caption);
        ASSERT_NE(spec.accessKey, 0) << spec.name;
        const int key = Qt::Key_A + (std::toupper(spec.accessKey) - 'A');
        EXPECT_EQ(QKeySequence::mnemonic(b->text()), QKeySequence(Qt::ALT | Qt::Key(key)))
            << spec.name;
        EXPECT_TRUE(keys.insert(key).second) << spec.name;
    }
}

TEST(WindowAccessibility, TheFocusRingSurroundsTheFocusedControlTextBoxesIncluded) {
    QtWindowRig rig;
    rig.load();
    rig.window.show();
    QApplication::setActiveWindow(&rig.window);
    auto* ring = rig.window.findChild<FocusRing*>("focusRing");
    ASSERT_NE(ring, nullptr);
    for (const char* name : {"txtStatus", "txtSN", "cmdClose"}) {
        QWidget* control = rig.find(name);
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(control->hasFocus()) << name;
        EXPECT_TRUE(ring->isVisible()) << name;
        const QRect inside = control->geometry();
        EXPECT_TRUE(ring->geometry().contains(inside)) << name;
        EXPECT_EQ(ring->geometry().width(),
                  inside.width() + 2 * (FocusRing::kWidth + FocusRing::kGap)) << name;
        // The ring leaves the control itself uncovered.
        EXPECT_FALSE(ring->mask().contains(inside.center() - ring->pos())) << name;
    }
}

TEST(CradleWindowAccessibility, ControlsInPlainWordsAndAOneLineState) {
    QtWindowRig rig;
    CradleWindow cradleWindow(rig.cradle, rig.localTime);
    EXPECT_EQ(Accessible(&cradleWindow)->role(), QAccessible::Window);
    const std::pair<const char*, const char*> names[] = {
        {cradle::control::kScenarioList, cradle::spoken::kScenarioList},
        {cradle::control::kFaultCount, cradle::spoken::kFaultCount},
        {cradle::control::kFaultDelay, cradle::spoken::kFaultDelay},
        {cradle::control::kStateLine, cradle::spoken::kStateLine},
        {cradle::control::kPlug, cradle::kPlugInCaption},
    };
    for (const auto& [control, name] : names) {
        EXPECT_EQ(NameOf(cradleWindow.findChild<QWidget*>(control)), name) << control;
    }
    // A list to choose from is named by the label beside it (on Linux Qt gives its current
    // choice as its name, and the label as the one it is labelled by).
    for (const auto& [control, name] : {std::pair{cradle::control::kFaultKind, cradle::kFaultLabel},
                                        std::pair{cradle::control::kFaultCall, cradle::kCallLabel}}) {
        auto* list = cradleWindow.findChild<QWidget*>(control);
        std::set<std::string> labelledBy;
        for (const auto& [label, relation] : Accessible(list)->relations(QAccessible::Label)) {
            labelledBy.insert(label->text(QAccessible::Name).toStdString());
        }
        EXPECT_EQ(labelledBy.count(name), 1u) << control;
        EXPECT_EQ(NameOf(list).empty(), false) << control;
    }
    auto* calls = cradleWindow.findChild<QComboBox*>(cradle::control::kFaultCall);
    ASSERT_NE(calls, nullptr);
    for (int i = 0; i < calls->count(); ++i) {
        EXPECT_FALSE(calls->itemText(i).startsWith("FT_")) << calls->itemText(i).toStdString();
    }
    EXPECT_GE(calls->findText("Open device"), 0);

    cradleWindow.show();
    auto* state = cradleWindow.findChild<QLabel*>(cradle::control::kStateLine);
    ASSERT_NE(state, nullptr);
    const int height = state->height();
    const QSize window = cradleWindow.size();
    rig.cradle.setPlugged(true);
    cradleWindow.findChild<QComboBox*>(cradle::control::kFaultKind)->setCurrentIndex(5);
    cradleWindow.findChild<QPushButton*>(cradle::control::kArmFault)->click();
    cradleWindow.findChild<QPushButton*>(cradle::control::kUnplug)->click();
    QApplication::processEvents();
    EXPECT_FALSE(state->wordWrap());
    EXPECT_EQ(state->height(), height);
    EXPECT_EQ(cradleWindow.size(), window);
    EXPECT_EQ(cradleWindow.stateLine(), "Interface unplugged.  [unplugged]");
}

// The demo's cradle window stays usable while the main window shows a message box.
TEST(CradleWindowAccessibility, UsableWhileTheMainWindowShowsABox) {
    QtWindowRig rig("healthy");
    rig.panel().setMessageAnswerer({});
    CradleWindow cradleWindow(rig.cradle, rig.localTime);
    BlockWatch cradleWatch, mainWatch;
    cradleWindow.installEventFilter(&cradleWatch);
    rig.window.installEventFilter(&mainWatch);
    rig.window.show();
    cradleWindow.show();
    Qt::WindowModality modality = Qt::NonModal;
    OnNextModal([&](QWidget* modal) {
        modality = modal->windowModality();
        // Unplug through the cradle window while the box is up.
        cradleWindow.findChild<QPushButton*>(cradle::control::kUnplug)->click();
        static_cast<QMessageBox*>(modal)->accept();
    });
    rig.panel().showMessage("A box", "Title", MsgIcon::None, MsgButtons::Ok);
    EXPECT_EQ(modality, Qt::WindowModal);
    EXPECT_EQ(mainWatch.blocked, 1);
    EXPECT_EQ(cradleWatch.blocked, 0);
    EXPECT_FALSE(rig.cradle.plugged());
}
