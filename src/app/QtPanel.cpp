#include "app/QtPanel.h"

#include "app/AccessibleWindows.h"
#include "app/FileDialogSetup.h"
#include "base/TimeLeft.h"
#include "window/DisplayText.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

// Each CR LF of the operations' lines is shown as one line break.
QString DisplayText(const std::string& text) {
    return QString::fromStdString(WithLineBreaks(text, "\n"));
}

int ClampToInt(long value) {
    return static_cast<int>(std::clamp<long>(value, 0, INT_MAX));
}

}  // namespace

QtPanel::QtPanel(const WindowControls& controls)
    : WindowPanel(std::make_unique<QtTimerSource>(controls.tmrTest)), c_(controls) {}

QtPanel::~QtPanel() {
    if (busy_) QApplication::restoreOverrideCursor();
}

QWidget* QtPanel::boxWidget(TextBox box) const {
    switch (box) {
        case TextBox::SN: return c_.txtSN;
        case TextBox::Status: return c_.txtStatus;
        case TextBox::Result: return c_.txtResult;
    }
    return nullptr;
}

QWidget* QtPanel::buttonWidget(Button button) const {
    auto it = c_.buttons.find(button);
    return it == c_.buttons.end() ? nullptr : it->second;
}

void QtPanel::showText(TextBox box, const std::string& text) {
    const QString shown = DisplayText(text);
    switch (box) {
        case TextBox::SN:
            if (c_.txtSN) c_.txtSN->setPlainText(shown);
            break;
        case TextBox::Status:
            if (c_.txtStatus) c_.txtStatus->setPlainText(shown);
            break;
        case TextBox::Result:
            if (c_.txtResult) c_.txtResult->setPlainText(shown);
            break;
    }
}

void QtPanel::announceVerdict(const std::string& verdict) {
    Announce(c_.txtResult, verdict.c_str());
}

void QtPanel::showResultColour(Rgb colour) {
    if (!c_.txtResult) return;
    QPalette palette = c_.txtResult->palette();
    const QColor background(colour.r, colour.g, colour.b);
    palette.setColor(QPalette::Active, QPalette::Base, background);
    palette.setColor(QPalette::Inactive, QPalette::Base, background);
    palette.setColor(QPalette::Disabled, QPalette::Base, background);
    c_.txtResult->setPalette(palette);
}

void QtPanel::setEnabled(Button button, bool enabled) {
    QWidget* w = buttonWidget(button);
    if (!w) return;
    // A button that loses the focus as it is disabled would hand it on to the next enabled one
    // (Exit, while an operation runs): it waits in the status log instead, where Space does
    // nothing, until the operation gives it back.
    if (!enabled && c_.window && c_.window->focusWidget() == w && c_.txtStatus) {
        c_.txtStatus->setFocus(Qt::OtherFocusReason);
    }
    w->setEnabled(enabled);
}

bool QtPanel::isEnabled(Button button) const {
    QWidget* w = buttonWidget(button);
    return w && w->isEnabled();
}

void QtPanel::setFocus(Button button) {
    if (QWidget* w = buttonWidget(button)) w->setFocus(Qt::OtherFocusReason);
}

void QtPanel::repaint(TextBox box) {
    if (QWidget* w = boxWidget(box)) w->repaint();
}

void QtPanel::repaintAll() {
    if (c_.window) c_.window->repaint();
}

void QtPanel::setBusyPointer(bool busy) {
    // The pointer is a state, as the screen's mouse pointer is: setting it twice needs one reset.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

MsgAnswer QtPanel::askOperator(const MessageRequest& request) {
    QMessageBox box(c_.window);
    // Modal to the window only: the demo's cradle window stays usable while the box is up.
    box.setWindowModality(Qt::WindowModal);
    box.setWindowTitle(QString::fromStdString(request.title));
    // Texts may carry tracer data (a serial number): never interpreted as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(DisplayText(request.text));
    box.setIcon(request.icon == MsgIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon);
    if (request.buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int answer = box.exec();
    return answer == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

std::optional<std::string> QtPanel::chooseFileInDialog(const FileDialogRequest& request) {
    const FileDialogSetup setup = SetUpFileDialog(request);
    QFileDialog dialog(c_.window, QString(), setup.folder, setup.nameFilter);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The filter is shown by its description alone, "VANTO Firmware (*.hex*)"; the pattern
    // after it still selects the files.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    if (!setup.fileName.isEmpty()) dialog.selectFile(setup.fileName);
    FitColumnsToContents(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.first().toStdString();
}

void QtPanel::showProgress(TransferPhase phase, long done, long total,
                           std::optional<long> secondsLeft) {
    if (!c_.progress) return;
    if (total <= 0) {
        c_.progress->hide();
        return;
    }
    c_.progress->setRange(0, ClampToInt(total));
    c_.progress->setValue(std::min(ClampToInt(done), ClampToInt(total)));
    // The bar's own text: the share done and, once it can be told, the time left. No '%'
    // of it is followed by a letter that the bar would take for one of its placeholders.
    c_.progress->setFormat(
        QString::fromStdString(ProgressText(phase, done, total, secondsLeft)));
    c_.progress->show();
    // Transfers run on the window's thread: draw the bar now, not at the next wait.
    c_.progress->repaint();
}

void QtPanel::setTimerInterval(int milliseconds) {
    // The window's timer shows the interval; the count is the test timer's.
    if (c_.tmrTest) c_.tmrTest->setInterval(milliseconds);
    WindowPanel::setTimerInterval(milliseconds);
}
