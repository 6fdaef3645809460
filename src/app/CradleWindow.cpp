#include "app/CradleWindow.h"

#include "base/LocalTime.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"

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
enum Fault { Drop, DelayAnswer, Garble, Truncate, FailCall, UnplugAfterFrames };
}  // namespace

CradleWindow::CradleWindow(SimCradle& cradle, LocalTime& localTime, QWidget* parent)
    : QWidget(parent, Qt::Window), cradle_(cradle), localTime_(localTime) {
    setObjectName("cradleWindow");
    setWindowTitle("Virtual cradle");

    auto* layout = new QVBoxLayout(this);

    auto* tracerBox = new QGroupBox("Tracer in the cradle", this);
    auto* tracerLayout = new QVBoxLayout(tracerBox);
    scenarios_ = new QListWidget(tracerBox);
    scenarios_->setObjectName("scenarioList");
    for (const ScenarioInfo& s : Scenarios()) {
        auto* item = new QListWidgetItem(QString::fromStdString(s.name), scenarios_);
        item->setToolTip(QString::fromStdString(s.description));
        item->setData(Qt::UserRole, QString::fromStdString(s.name));
    }
    auto* load = new QPushButton("Put in cradle", tracerBox);
    load->setObjectName("loadScenario");
    tracerLayout->addWidget(scenarios_);
    tracerLayout->addWidget(load);
    layout->addWidget(tracerBox);
    connect(load, &QPushButton::clicked, this, &CradleWindow::loadSelected);
    connect(scenarios_, &QListWidget::itemDoubleClicked, this, &CradleWindow::loadSelected);

    auto* usbBox = new QGroupBox("USB", this);
    auto* usbLayout = new QHBoxLayout(usbBox);
    auto* plug = new QPushButton("Plug in", usbBox);
    plug->setObjectName("plug");
    auto* unplug = new QPushButton("Unplug", usbBox);
    unplug->setObjectName("unplug");
    usbLayout->addWidget(plug);
    usbLayout->addWidget(unplug);
    layout->addWidget(usbBox);
    connect(plug, &QPushButton::clicked, this, [this] { setPlugged(true); });
    connect(unplug, &QPushButton::clicked, this, [this] { setPlugged(false); });

    auto* faultBox = new QGroupBox("Fault", this);
    auto* faultLayout = new QFormLayout(faultBox);
    fault_ = new QComboBox(faultBox);
    fault_->setObjectName("faultKind");
    fault_->addItem("drop the next answers", Drop);
    fault_->addItem("delay the next answers", DelayAnswer);
    fault_->addItem("garble the next answers", Garble);
    fault_->addItem("truncate the next answers", Truncate);
    fault_->addItem("fail the next driver calls", FailCall);
    fault_->addItem("unplug after the next frames", UnplugAfterFrames);
    call_ = new QComboBox(faultBox);
    call_->setObjectName("faultCall");
    for (DriverCall call : kDriverCalls) {
        call_->addItem(DriverCallName(call), static_cast<int>(call));
    }
    count_ = new QSpinBox(faultBox);
    count_->setObjectName("faultCount");
    count_->setRange(1, 1000);
    delay_ = new QDoubleSpinBox(faultBox);
    delay_->setObjectName("faultDelay");
    delay_->setRange(0.1, 10.0);
    delay_->setSingleStep(0.5);
    delay_->setValue(2.0);
    delay_->setSuffix(" s");
    auto* arm = new QPushButton("Arm", faultBox);
    arm->setObjectName("armFault");
    faultLayout->addRow("Fault", fault_);
    faultLayout->addRow("How many", count_);
    faultLayout->addRow("Delay", delay_);
    faultLayout->addRow("Driver call", call_);
    faultLayout->addRow(arm);
    layout->addWidget(faultBox);
    connect(arm, &QPushButton::clicked, this, &CradleWindow::armFault);

    state_ = new QLabel(this);
    state_->setObjectName("cradleState");
    state_->setWordWrap(true);
    layout->addWidget(state_);

    showState("Ready.");
}

void CradleWindow::loadSelected() {
    QListWidgetItem* item = scenarios_->currentItem();
    if (!item) return;
    const QString name = item->data(Qt::UserRole).toString();
    if (LoadScenario(cradle_, name.toStdString(), localTime_.now())) {
        showState("In the cradle: " + name + ".");
    } else {
        showState("Unknown scenario: " + name + ".");
    }
}

void CradleWindow::setPlugged(bool plugged) {
    cradle_.setPlugged(plugged);
    showState(plugged ? "Interface plugged in." : "Interface unplugged.");
}

void CradleWindow::armFault() {
    const int count = count_->value();
    switch (fault_->currentData().toInt()) {
        case Drop: cradle_.dropAnswers(count); break;
        case DelayAnswer: cradle_.delayAnswers(count, delay_->value()); break;
        case Garble: cradle_.garbleAnswers(count); break;
        case Truncate: cradle_.truncateAnswers(count); break;
        case FailCall:
            cradle_.failCall(static_cast<DriverCall>(call_->currentData().toInt()), count);
            showState(QString("Armed: %1 fails the next %2 time(s).")
                          .arg(call_->currentText())
                          .arg(count));
            return;
        case UnplugAfterFrames:
            cradle_.unplugAfterFrames(count);
            showState(QString("Armed: unplug after the next %1 frame(s).").arg(count));
            return;
    }
    showState(QString("Armed: %1 (%2).").arg(fault_->currentText()).arg(count));
}

void CradleWindow::showState(const QString& event) {
    state_->setText(event + (cradle_.plugged() ? "  [plugged in]" : "  [unplugged]"));
}
