#pragma once

#include "window/CradleControls.h"

#include <QWidget>

#include <string>

class LocalTime;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QResizeEvent;
class QListWidget;
class QSpinBox;
class SimCradle;

// The demo's "Virtual cradle": puts a scenario's tracer in the simulated cradle, plugs and
// unplugs the interface, and arms a fault: for the next answers, the next driver calls, or an
// unplugging after the next frames. The tracer in the cradle is shown in bold in the list (the
// demo starts with the first scenario's).
class CradleWindow : public QWidget {
    Q_OBJECT

public:
    CradleWindow(SimCradle& cradle, LocalTime& localTime, QWidget* parent = nullptr);

    // The state line's whole text (the line itself may be cut short to stay one line).
    std::string stateLine() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideState();
    void putInSelected();
    void setPlugged(bool plugged);
    void armFault();
    void showState(const std::string& event);
    void markInCradle();

    SimCradle& cradle_;
    LocalTime& localTime_;
    QListWidget* scenarios_ = nullptr;
    QComboBox* fault_ = nullptr;
    QComboBox* call_ = nullptr;
    QSpinBox* count_ = nullptr;
    QDoubleSpinBox* delay_ = nullptr;
    QLabel* state_ = nullptr;
    std::string stateText_;
    std::string inCradle_ = cradle::kFirstScenario;
};
