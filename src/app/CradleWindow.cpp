#include "app/CradleWindow.h"

#include "app/AccessibleWindows.h"
#include "app/WholeFrame.h"
#include "base/LocalTime.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "window/CradleControls.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
QString Q(const char* text) { return QString::fromUtf8(text); }
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

CradleWindow::CradleWindow(SimCradle& cradle, LocalTime& localTime, QWidget* parent)
    : QWidget(parent, Qt::Window), cradle_(cradle), localTime_(localTime) {
    AnnounceWindowsAsFrames();
    setObjectName("cradleWindow");
    setWindowTitle(Q(cradle::Caption));

    auto* layout = new QVBoxLayout(this);

    auto* tracerBox = new QGroupBox(Q(cradle::kTracerGroup), this);
    tracerBox->setObjectName(cradle::control::kTracerGroup);
    auto* tracerLayout = new QVBoxLayout(tracerBox);
    scenarios_ = new QListWidget(tracerBox);
    scenarios_->setObjectName(cradle::control::kScenarioList);
    scenarios_->setAccessibleName(Q(cradle::spoken::kScenarioList));
    KeepFrameWhole(scenarios_);
    for (const ScenarioInfo& s : Scenarios()) {
        auto* item = new QListWidgetItem(QString::fromStdString(s.name), scenarios_);
        item->setToolTip(QString::fromStdString(s.description));
        item->setData(Qt::UserRole, QString::fromStdString(s.name));
        if (s.name == inCradle_) scenarios_->setCurrentItem(item);
    }
    markInCradle();
    auto* putIn = new QPushButton(Q(cradle::kPutInCaption), tracerBox);
    putIn->setObjectName(cradle::control::PutIn);
    tracerLayout->addWidget(scenarios_);
    tracerLayout->addWidget(putIn);
    layout->addWidget(tracerBox);
    connect(putIn, &QPushButton::clicked, this, &CradleWindow::putInSelected);
    connect(scenarios_, &QListWidget::itemDoubleClicked, this, &CradleWindow::putInSelected);

    auto* usbBox = new QGroupBox(Q(cradle::kUsbGroup), this);
    usbBox->setObjectName(cradle::control::kUsbGroup);
    auto* usbLayout = new QHBoxLayout(usbBox);
    auto* plug = new QPushButton(Q(cradle::kPlugInCaption), usbBox);
    plug->setObjectName(cradle::control::kPlug);
    auto* unplug = new QPushButton(Q(cradle::kUnplugCaption), usbBox);
    unplug->setObjectName(cradle::control::kUnplug);
    usbLayout->addWidget(plug);
    usbLayout->addWidget(unplug);
    layout->addWidget(usbBox);
    connect(plug, &QPushButton::clicked, this, [this] { setPlugged(true); });
    connect(unplug, &QPushButton::clicked, this, [this] { setPlugged(false); });

    auto* faultBox = new QGroupBox(Q(cradle::kFaultGroup), this);
    faultBox->setObjectName(cradle::control::kFaultGroup);
    auto* faultLayout = new QFormLayout(faultBox);
    fault_ = new QComboBox(faultBox);
    fault_->setObjectName(cradle::control::kFaultKind);
    fault_->setAccessibleName(Q(cradle::spoken::kFaultKind));
    for (const cradle::FaultChoice& choice : cradle::FaultChoices()) {
        fault_->addItem(Q(choice.label), static_cast<int>(choice.fault));
    }
    call_ = new QComboBox(faultBox);
    call_->setObjectName(cradle::control::kFaultCall);
    call_->setAccessibleName(Q(cradle::spoken::kFaultCall));
    for (DriverCall call : kDriverCalls) {
        call_->addItem(Q(cradle::CallInPlainWords(call)), static_cast<int>(call));
    }
    count_ = new QSpinBox(faultBox);
    count_->setObjectName(cradle::control::kFaultCount);
    count_->setAccessibleName(Q(cradle::spoken::kFaultCount));
    count_->setRange(cradle::kMinCount, cradle::kMaxCount);
    delay_ = new QDoubleSpinBox(faultBox);
    delay_->setObjectName(cradle::control::kFaultDelay);
    delay_->setAccessibleName(Q(cradle::spoken::kFaultDelay));
    delay_->setRange(cradle::kMinDelaySeconds, cradle::kMaxDelaySeconds);
    delay_->setSingleStep(cradle::kDelayStepSeconds);
    delay_->setValue(cradle::kDefaultDelaySeconds);
    delay_->setSuffix(" s");
    auto* arm = new QPushButton(Q(cradle::kArmCaption), faultBox);
    arm->setObjectName(cradle::control::kArmFault);
    faultLayout->addRow(Q(cradle::kFaultLabel), fault_);
    faultLayout->addRow(Q(cradle::kCountLabel), count_);
    faultLayout->addRow(Q(cradle::kDelayLabel), delay_);
    faultLayout->addRow(Q(cradle::kCallLabel), call_);
    faultLayout->addRow(arm);
    layout->addWidget(faultBox);
    connect(arm, &QPushButton::clicked, this, &CradleWindow::armFault);

    // One line: a long event is cut short with an ellipsis (its whole text in the tip and for a
    // screen reader), so the window never changes its height.
    state_ = new QLabel(this);
    state_->setObjectName(cradle::control::kStateLine);
    state_->setAccessibleName(Q(cradle::spoken::kStateLine));
    state_->setWordWrap(false);
    state_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    state_->setMinimumWidth(0);
    layout->addWidget(state_);

    showState(cradle::kReadyEvent);
}

void CradleWindow::putInSelected() {
    QListWidgetItem* item = scenarios_->currentItem();
    if (!item) return;
    const std::string name = item->data(Qt::UserRole).toString().toStdString();
    showState(cradle::PutIn(cradle_, name, localTime_.now()));
    inCradle_ = name;
    markInCradle();
}

void CradleWindow::markInCradle() {
    for (int i = 0; i < scenarios_->count(); ++i) {
        QListWidgetItem* item = scenarios_->item(i);
        QFont font = scenarios_->font();
        font.setBold(item->data(Qt::UserRole).toString().toStdString() == inCradle_);
        item->setFont(font);
    }
}

void CradleWindow::setPlugged(bool plugged) { showState(cradle::SetPlugged(cradle_, plugged)); }

void CradleWindow::armFault() {
    cradle::FaultRequest request;
    request.fault = static_cast<cradle::Fault>(fault_->currentData().toInt());
    request.count = count_->value();
    request.delaySeconds = delay_->value();
    request.call = static_cast<DriverCall>(call_->currentData().toInt());
    showState(cradle::Arm(cradle_, request));
}

void CradleWindow::showState(const std::string& event) {
    stateText_ = cradle::kStateLine(cradle_, event);
    elideState();
}

void CradleWindow::elideState() {
    const QString full = Q(stateText_);
    state_->setText(state_->fontMetrics().elidedText(full, Qt::ElideRight, state_->width()));
    state_->setToolTip(full);
    state_->setAccessibleDescription(full);
}

void CradleWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elideState();
}

std::string CradleWindow::stateLine() const {
    return stateText_;
}
