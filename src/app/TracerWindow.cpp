#include "app/TracerWindow.h"

#include "app/AccessibleWindows.h"
#include "app/FocusRing.h"
#include "app/QtPanel.h"
#include "app/ScreenPlacement.h"
#include "app/WholeFrame.h"
#include "app/WindowFont.h"
#include "control/Controller.h"
#include "base/FormName.h"
#include "window/ControlTable.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>


const char* const TracerWindow::Caption = window::Caption;

namespace {

QRect PixelRect(const layout::Place& p) {
    return QRect(layout::Px(p.left), layout::Px(p.top), layout::Px(p.width), layout::Px(p.height));
}

}  // namespace

TracerWindow::TracerWindow(Clock& clock, LocalTime& localTime, FtdiDriver& driver,
                           const StationFolders& folders,
                           std::uint16_t interfaceProductIdBase, Pacing pacing,
                           QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    // A fixed single border without maximise button or close button: Exit is the way out.
    AnnounceWindowsAsFrames();
    setObjectName(kFormName);
    setWindowTitle(Caption);
    setFont(WindowFont());
    setFixedSize(layout::Px(layout::kWindow.width), layout::Px(layout::kWindow.height));
    // Inside the screen at any scale, not at the reference layout's fixed place.
    CentreOnScreen(*this);

    buildControls();
    panel_ = std::make_unique<QtPanel>(controls_);
    ControllerServices services{clock, *panel_, localTime, driver, folders, interfaceProductIdBase,
                                {}, {}};
    services.pacing = pacing;
    services.decimalSeparator = QLocale::system().decimalPoint().toStdString();
    controller_ = std::make_unique<Controller>(services);
    connectHandlers();
}

// The controller ends before the panel it works on.
TracerWindow::~TracerWindow() = default;

void TracerWindow::buildControls() {
    controls_.window = this;
    for (const window::ControlSpec& spec : window::Controls()) {
        QWidget* control = addControl(spec);
        control->setObjectName(spec.name);
        if (spec.index != 0) control->setProperty("Index", spec.index);
        control->setGeometry(PixelRect(spec.place));
        control->setAccessibleName(QString::fromUtf8(spec.accessibleName));
        if (!spec.visible) control->hide();
    }
    new FocusRing(this);

    auto* timer = new QTimer(this);
    timer->setObjectName("tmrTest");
    timer->setInterval(window::kTestTimerInterval);
    timer->setProperty("tag", window::kTestTimerTag);
    controls_.tmrTest = timer;
}

QWidget* TracerWindow::addControl(const window::ControlSpec& spec) {
    switch (spec.kind) {
        case window::ControlKind::Label:
            return new QLabel(spec.caption, this);
        case window::ControlKind::SerialBox: {
            auto* txtSN = new QPlainTextEdit(this);
            txtSN->setReadOnly(true);
            txtSN->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            txtSN->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            txtSN->document()->setDocumentMargin(2);
            txtSN->setTabChangesFocus(true);
            KeepFrameWhole(txtSN);
            controls_.txtSN = txtSN;
            return txtSN;
        }
        case window::ControlKind::ResultBox: {
            // A one-line box of the same kind as the others: read-only as a screen reader is
            // told too (a read-only line edit still says it is editable).
            auto* txtResult = new QPlainTextEdit(this);
            txtResult->setReadOnly(true);
            txtResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            txtResult->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            txtResult->setLineWrapMode(QPlainTextEdit::NoWrap);
            txtResult->document()->setDocumentMargin(2);
            txtResult->setTabChangesFocus(true);
            KeepFrameWhole(txtResult);
            QFont bold = font();
            bold.setBold(true);
            txtResult->setFont(bold);
            controls_.txtResult = txtResult;
            return txtResult;
        }
        case window::ControlKind::StatusBox: {
            auto* txtStatus = new QPlainTextEdit(this);
            txtStatus->setReadOnly(true);
            txtStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            txtStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            txtStatus->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            txtStatus->setTabChangesFocus(true);
            KeepFrameWhole(txtStatus);
            controls_.txtStatus = txtStatus;
            return txtStatus;
        }
        case window::ControlKind::ProgressBar: {
            auto* progress = new QProgressBar(this);
            progress->setAlignment(Qt::AlignCenter);
            QFont barFont = progress->font();
            barFont.setPointSizeF(layout::kProgressFontPoints);
            progress->setFont(barFont);
            // One text colour over the fill and beside it, so that no part of the text is lost
            // where the fill ends.
            progress->setStyleSheet(
                QString("QProgressBar { border: 1px solid gray; background: white; color: black;"
                        " text-align: center; }"
                        " QProgressBar::chunk { background: rgb(%1, %2, %3); }")
                    .arg(layout::kProgressFillRed)
                    .arg(layout::kProgressFillGreen)
                    .arg(layout::kProgressFillBlue));
            controls_.progress = progress;
            return progress;
        }
        case window::ControlKind::CommandButton: {
            // The caption with its access key underlined (Alt and the letter press it); Enter
            // presses the button with the focus, as Space does.
            auto* b = new QPushButton(QString::fromStdString(window::MarkedCaption(spec)), this);
            b->setAutoDefault(true);
            if (spec.button) controls_.buttons[*spec.button] = b;
            return b;
        }
    }
    return new QWidget(this);
}

QPushButton* TracerWindow::button(Button id) const {
    auto it = controls_.buttons.find(id);
    return it == controls_.buttons.end() ? nullptr : it->second;
}

void TracerWindow::connectHandlers() {
    for (const auto& [id, button] : controls_.buttons) {
        connect(button, &QPushButton::clicked, this, [this, id = id] { controller_->click(id); });
    }
    // The session ending closes the devices as closing the window does.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { controller_->unload(); });
}

void TracerWindow::load() { controller_->load(); }

void TracerWindow::closeEvent(QCloseEvent* event) {
    controller_->unload();
    event->accept();
}
