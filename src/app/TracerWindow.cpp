#include "app/TracerWindow.h"

#include "app/QtPanel.h"
#include "app/WholeFrame.h"
#include "app/WindowFont.h"
#include "control/Controller.h"
#include "base/FormName.h"
#include "tracer/Station.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>


const char* const TracerWindow::Caption = "Halvorn  -  VANTO Tracer Firmware Upgrade Utility";

namespace {

const char* const LabelStatusCaption = "Status";
const char* const LabelResultCaption = "Result:";
const char* const StopCaption = "Identify Tracer";
const char* const UpgradeFirmwareCaption = "Upgrade Firmware";
const char* const RestoreCommCaption = "Restore Comm";
const char* const TestCaption = "Test Tracer";
const char* const USBRefreshCaption = "Refresh USB";
const char* const CloseCaption = "Exit";
const char* const RAMWriteCaption = "RAM Write";

// tmrTest is created disabled, with an interval of one second and the tag "0".
constexpr int TimerInterval = 1000;
const char* const TimerTag = "0";

QRect PixelRect(const layout::Place& p) {
    return QRect(layout::Px(p.left), layout::Px(p.top), layout::Px(p.width), layout::Px(p.height));
}

}  // namespace

TracerWindow::TracerWindow(Clock& clock, LocalTime& localTime, FtdiDriver& driver,
                           const StationFolders& folders,
                           std::uint16_t interfaceProductIdBase, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    // A fixed single border without maximise button or close button: Exit is the way out.
    setObjectName(kFormName);
    setWindowTitle(Caption);
    setFont(WindowFont());
    move(layout::Px(layout::Window.left), layout::Px(layout::Window.top));
    setFixedSize(layout::Px(layout::Window.width), layout::Px(layout::Window.height));

    buildControls();
    panel_ = std::make_unique<QtPanel>(controls_);
    controller_ = std::make_unique<Controller>(ControllerServices{
        clock, *panel_, localTime, driver, folders, interfaceProductIdBase, {}, {}});
    controller_->station().SystemDecimalSeparator = QLocale::system().decimalPoint().toStdString();
    connectHandlers();
}

// The controller ends before the panel it works on.
TracerWindow::~TracerWindow() = default;

Station& TracerWindow::station() { return controller_->station(); }

void TracerWindow::buildControls() {
    controls_.window = this;

    auto* lblStatus = new QLabel(LabelStatusCaption, this);
    lblStatus->setObjectName("lblTracerType");
    lblStatus->setProperty("Index", 1);
    lblStatus->setGeometry(PixelRect(layout::LabelStatus));

    auto* lblResult = new QLabel(LabelResultCaption, this);
    lblResult->setObjectName("lblTracerType");
    lblResult->setProperty("Index", 2);
    lblResult->setGeometry(PixelRect(layout::LabelResult));

    auto* txtSN = new QPlainTextEdit(this);
    txtSN->setObjectName("txtSN");
    txtSN->setGeometry(PixelRect(layout::SN));
    txtSN->setReadOnly(true);
    txtSN->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtSN->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtSN->document()->setDocumentMargin(2);
    KeepFrameWhole(txtSN);
    controls_.txtSN = txtSN;

    auto* txtResult = new QLineEdit(this);
    txtResult->setObjectName("txtResult");
    txtResult->setGeometry(PixelRect(layout::Result));
    txtResult->setReadOnly(true);
    QFont bold = font();
    bold.setBold(true);
    txtResult->setFont(bold);
    controls_.txtResult = txtResult;

    auto* txtStatus = new QPlainTextEdit(this);
    txtStatus->setObjectName("txtStatus");
    txtStatus->setGeometry(PixelRect(layout::Status));
    txtStatus->setReadOnly(true);
    txtStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtStatus->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    KeepFrameWhole(txtStatus);
    controls_.txtStatus = txtStatus;

    auto* progress = new QProgressBar(this);
    progress->setObjectName("progressUpload");
    progress->setGeometry(PixelRect(layout::Progress));
    progress->setAlignment(Qt::AlignCenter);
    QFont barFont = progress->font();
    barFont.setPointSizeF(layout::ProgressFontPoints);
    progress->setFont(barFont);
    progress->hide();
    controls_.progress = progress;

    addButton(Button::Stop, "cmdStop", StopCaption, layout::Stop);
    addButton(Button::UpgradeFirmware, "cmdUpgradeFirmware", UpgradeFirmwareCaption,
              layout::UpgradeFirmware);
    addButton(Button::RestoreComm, "cmdRestoreComm", RestoreCommCaption, layout::RestoreComm);
    addButton(Button::Test, "cmdTest", TestCaption, layout::Test);
    addButton(Button::USBRefresh, "cmdUSBRefresh", USBRefreshCaption, layout::USBRefresh);
    addButton(Button::Close, "cmdClose", CloseCaption, layout::Close);
    addButton(Button::RAMWrite, "cmdRAMWrite", RAMWriteCaption, layout::RAMWrite)->hide();

    auto* timer = new QTimer(this);
    timer->setObjectName("tmrTest");
    timer->setInterval(TimerInterval);
    timer->setProperty("tag", TimerTag);
    controls_.tmrTest = timer;
}

QPushButton* TracerWindow::addButton(Button id, const char* name, const char* caption,
                                     const layout::Place& place) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setGeometry(PixelRect(place));
    b->setAutoDefault(false);
    controls_.buttons[id] = b;
    return b;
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
