// The Panel of the real window: what the operations set shows in the widgets, and the modal
// dialogs answer as the operator does.

#include "ModalHelper.h"
#include "QtWindowRig.h"

#include "app/FileDialogSetup.h"
#include "app/QtClock.h"
#include "base/Delay.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// The window with the real message boxes and file dialog (ending the program is still
// recorded).
struct RealDialogsRig : QtWindowRig {
    RealDialogsRig() : QtWindowRig("") {
        panel().setMessageAnswerer({});
        panel().setFileChooser({});
    }
};

}  // namespace

TEST(QtPanelText, KeepsTheExactTextAndShowsEachCrLfAsOneLineBreak) {
    QtWindowRig rig("");
    const std::string text = "Tracer Identified.\r\nBattery Remaining: 87.0 %\r\n";
    rig.panel().setText(TextBox::Status, text);

    EXPECT_EQ(rig.panel().text(TextBox::Status), text);
    auto* status = rig.window.findChild<QPlainTextEdit*>("txtStatus");
    EXPECT_EQ(status->toPlainText(), "Tracer Identified.\nBattery Remaining: 87.0 %\n");
    EXPECT_EQ(status->blockCount(), 3);

    rig.panel().setText(TextBox::SN, "A1234567");
    rig.panel().setText(TextBox::Result, "PASS");
    EXPECT_EQ(rig.window.findChild<QPlainTextEdit*>("txtSN")->toPlainText(), "A1234567");
    EXPECT_EQ(rig.window.findChild<QPlainTextEdit*>("txtResult")->toPlainText(), "PASS");
    EXPECT_EQ(rig.panel().text(TextBox::Result), "PASS");
}

TEST(QtPanelText, RepaintDrawsTheBoxBeforeReturning) {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    };
    QtWindowRig rig("");
    rig.window.show();
    RunQtEventsFor(0.01);
    auto* status = rig.window.findChild<QPlainTextEdit*>("txtStatus");
    PaintCounter counter;
    status->viewport()->installEventFilter(&counter);

    rig.panel().setText(TextBox::Status, "Looking for a Tracer ...");
    rig.panel().repaint(TextBox::Status);

    EXPECT_GE(counter.paints, 1);
}

TEST(QtPanelText, ResultColourIsDrawnAsTheBoxBackground) {
    QtWindowRig rig("");
    rig.window.show();
    auto* result = rig.window.findChild<QPlainTextEdit*>("txtResult");
    for (Rgb colour : {colours::kGreen, colours::kRed, colours::kWhite}) {
        rig.panel().setResultColour(colour);
        rig.panel().setText(TextBox::Result, "FAIL");
        EXPECT_EQ(rig.panel().resultColour(), colour);
        const QImage image = result->grab().toImage();
        const QColor pixel = image.pixelColor(image.width() - 6, image.height() / 2);
        EXPECT_EQ(pixel, QColor(colour.r, colour.g, colour.b));
    }
}

TEST(QtPanelButtons, EnableAndFocusReachTheButtons) {
    QtWindowRig rig("");
    rig.window.show();
    for (Button b : {Button::IdentifyTracer, Button::UpgradeFirmware, Button::RestoreComm,
                     Button::TestTracer, Button::RefreshUSB, Button::Exit, Button::RAMWrite}) {
        rig.panel().setEnabled(b, false);
        EXPECT_FALSE(rig.button(b)->isEnabled());
        EXPECT_FALSE(rig.panel().isEnabled(b));
        rig.panel().setEnabled(b, true);
        EXPECT_TRUE(rig.panel().isEnabled(b));
    }
    rig.panel().setFocus(Button::TestTracer);
    EXPECT_EQ(rig.window.focusWidget(), rig.button(Button::TestTracer));
}

TEST(QtPanelPointer, HourglassIsAStateNotACount) {
    QtWindowRig rig("");
    rig.panel().setBusyPointer(true);
    rig.panel().setBusyPointer(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    rig.panel().setBusyPointer(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtPanelPointer, DestroyingTheWindowWhileBusyRestoresThePointer) {
    {
        QtWindowRig rig("");
        rig.panel().setBusyPointer(true);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtPanelProgress, BarFollowsTheTransferAndHidesAtTotalZero) {
    QtWindowRig rig("");
    rig.window.show();
    auto* bar = rig.window.findChild<QProgressBar*>();
    // A bar that can be read: as tall as a line of the window's text and more.
    EXPECT_GE(bar->height(), QFontMetrics(bar->font()).height() + 6);
    EXPECT_DOUBLE_EQ(bar->font().pointSizeF(), 9.75);
    rig.panel().showProgress(TransferPhase::Writing, 3, 10);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(bar->text(), "Writing 30 %");
    rig.panel().showProgress(TransferPhase::Writing, 10752, 25600, 171);
    EXPECT_EQ(bar->text(), QString::fromUtf8("Writing 42 % \u2013 2:51 left"));
    // The read-back says so, and rounds as the upload's status line does (2816 of 25600 is 11).
    rig.panel().showProgress(TransferPhase::Verifying, 2816, 25600, 15);
    EXPECT_EQ(bar->text(), QString::fromUtf8("Verifying 11 % \u2013 0:15 left"));
    rig.panel().showProgress(TransferPhase::Writing, 12, 10);
    EXPECT_EQ(bar->value(), 10);
    rig.panel().hideProgress();
    EXPECT_FALSE(bar->isVisible());
}

TEST(QtPanelMessages, RealBoxesShowTitleIconButtonsAndReturnTheAnswer) {
    struct Case {
        MsgIcon icon;
        MsgButtons buttons;
        QMessageBox::StandardButton press;  // NoButton: the operator presses Escape
        MsgAnswer expected;
    };
    const Case cases[] = {
        {MsgIcon::Critical, MsgButtons::Ok, QMessageBox::Ok, MsgAnswer::Ok},
        {MsgIcon::None, MsgButtons::YesNo, QMessageBox::Yes, MsgAnswer::Yes},
        {MsgIcon::None, MsgButtons::YesNo, QMessageBox::No, MsgAnswer::No},
        {MsgIcon::None, MsgButtons::YesNo, QMessageBox::NoButton, MsgAnswer::No},
    };
    RealDialogsRig rig;
    for (const Case& c : cases) {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::Question;
        QMessageBox::StandardButtons offered;
        Qt::TextFormat format = Qt::RichText;
        OnNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            offered = box->standardButtons();
            format = box->textFormat();
            if (c.press == QMessageBox::NoButton) {
                box->reject();
            } else {
                box->button(c.press)->click();
            }
        });
        const MsgAnswer answer =
            rig.panel().showMessage("Tracer <b>A1</b> has Reset!\r\nNext", "Battery Change Inquiry",
                                    c.icon, c.buttons);

        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(title, "Battery Change Inquiry");
        EXPECT_EQ(text, "Tracer <b>A1</b> has Reset!\nNext");
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(icon, c.icon == MsgIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon);
        EXPECT_EQ(offered, c.buttons == MsgButtons::Ok
                               ? QMessageBox::StandardButtons(QMessageBox::Ok)
                               : QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    }
}

TEST(QtPanelFileDialog, RealDialogOpensInTheFolderAndReturnsTheChoiceOrNothing) {
    RealDialogsRig rig;
    const std::string chosen = rig.folder.write("VANTO_P2.hex", ":00000001FF\n").string();
    rig.folder.write("VANTO_P2.hex2", ":00000001FF\n");
    rig.folder.write("notes.txt", "");
    const FileDialogRequest request{"VANTO Firmware (*.hex*)", "*.hex",
                                    (rig.folder.path() / "*.hex").string()};

    QStringList filters;
    QString shownFilter;
    QString folder;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) return;
        filters = dialog->nameFilters();
        shownFilter = dialog->selectedNameFilter();
        folder = dialog->directory().absolutePath();
        dialog->selectFile(QString::fromStdString(chosen));
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(rig.panel().chooseFile(request), chosen);
    EXPECT_EQ(filters, QStringList{"VANTO Firmware (*.hex*) (*.hex)"});
    // The filter reads as its description alone.
    EXPECT_EQ(shownFilter, "VANTO Firmware (*.hex*)");
    EXPECT_EQ(folder.toStdString(), rig.folder.path().string());

    // The pattern *.hex offers the firmware files only; cancelling chooses nothing.
    QStringList listed;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) return;
        auto* view = dialog->findChild<QListView*>("listView");
        for (int i = 0; view && i < 200 && listed.isEmpty(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
            }
        }
        dialog->reject();
    });
    EXPECT_EQ(rig.panel().chooseFile(request), std::nullopt);
    EXPECT_EQ(listed, QStringList{"VANTO_P2.hex"});
}

TEST(QtPanelFileDialog, ColumnsShowTheirWholeContents) {
    RealDialogsRig rig;
    rig.folder.write("VANTO_P2.hex", ":00000001FF\n");
    rig.folder.write("VANTO firmware, revision Q, line 2.hex", ":00000001FF\n");
    const FileDialogRequest request{"VANTO Firmware (*.hex*)", "*.hex",
                                    (rig.folder.path() / "*.hex").string()};

    std::vector<std::pair<int, int>> widths;  // per column: shown, needed
    int shownTotal = 0, room = 0;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) return;
        auto* view = dialog->findChild<QTreeView*>();
        if (!view) return;
        for (int i = 0; i < 200 && view->model()->rowCount(view->rootIndex()) < 2; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const QHeaderView* header = view->header();
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column)) continue;
            widths.emplace_back(header->sectionSize(column),
                                static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column));
            shownTotal += header->sectionSize(column);
        }
        room = view->viewport()->width();
        dialog->reject();
    });
    EXPECT_EQ(rig.panel().chooseFile(request), std::nullopt);

    ASSERT_EQ(widths.size(), 4u);  // name, size, type, date
    for (size_t column = 0; column < widths.size(); ++column) {
        EXPECT_GE(widths[column].first, widths[column].second) << "column " << column;
    }
    EXPECT_LE(shownTotal, room);
}

// Exit ends the process at once, with its status 0: no event reaches the window afterwards.
TEST(QtPanelDeathTest, EndingTheProgramEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WindowControls none;
            QtPanel panel(none);
            panel.endProgram();
            std::abort();  // not reached
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(QtPanelTimer, VirtualTicksFollowTheIntervalAndNeverOverlap) {
    QtWindowRig rig("");
    int ticks = 0, depth = 0, deepest = 0;
    rig.panel().setTimerHandler([&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        if (ticks == 2) Delay(rig.clock, 2.5f);  // a tick that waits past the next ones
        --depth;
    });
    rig.panel().setTimerInterval(1050);
    rig.panel().setTimerEnabled(true);
    EXPECT_TRUE(rig.panel().timerEnabled());
    EXPECT_EQ(rig.window.testTimer()->interval(), 1050);

    rig.clock.advance(2.2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(deepest, 1);

    rig.panel().setTimerEnabled(false);
    const int before = ticks;
    rig.clock.advance(5.0);
    EXPECT_EQ(ticks, before);
    EXPECT_FALSE(rig.panel().timerEnabled());
}

TEST(QtPanelTimer, RealTimerTicksInTheEventLoop) {
    VirtualClock clock;
    ClockLocalTime localTime(clock, 46000.0);
    SimCradle cradle(clock);
    TempFolder folder;
    TracerWindow window(clock, localTime, cradle, folder.path());
    int ticks = 0;
    window.panel().setTimerHandler([&] { ++ticks; });
    window.panel().setTimerInterval(10);
    window.panel().setTimerEnabled(true);
    EXPECT_TRUE(window.testTimer()->isActive());

    for (int i = 0; i < 100 && ticks < 2; ++i) RunQtEventsFor(0.01);
    EXPECT_GE(ticks, 2);

    window.panel().setTimerEnabled(false);
    EXPECT_FALSE(window.testTimer()->isActive());
    EXPECT_FALSE(window.panel().timerEnabled());
}

// The window's timer can outlive the panel that it ticks into: once the panel is gone it stops
// and ticks no more.
TEST(QtPanelTimer, APanelGoneBeforeItsTimerGetsNoMoreTicks) {
    QTimer timer;
    WindowControls controls;
    controls.tmrTest = &timer;
    int ticks = 0;
    {
        QtPanel panel(controls);
        panel.setTimerHandler([&] { ++ticks; });
        panel.setTimerInterval(10);
        panel.setTimerEnabled(true);
    }
    for (int i = 0; i < 10; ++i) RunQtEventsFor(0.01);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(timer.isActive());
}
