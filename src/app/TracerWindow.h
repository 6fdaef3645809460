#pragma once

#include "app/WindowControls.h"
#include "base/Panel.h"
#include "link/FtdiDriver.h"
#include "link/Pacing.h"
#include "tracer/StationFolders.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class Clock;
class LocalTime;
class QCloseEvent;
class QLabel;
class QPushButton;
class QTimer;
class QtPanel;
class Controller;
namespace window {
struct ControlSpec;
}

// The operator window frmTestVT4: six buttons, three text boxes, the test timer. It creates the
// controller on the clock, local time and driver it is given (with the interface's product IDs
// and pacing), and forwards its events to it.
class TracerWindow : public QWidget {
    Q_OBJECT

public:
    static const char* const Caption;

    TracerWindow(Clock& clock, LocalTime& localTime, FtdiDriver& driver,
                 const StationFolders& folders,
                 std::uint16_t interfaceProductIdBase = ft::DEFAULT_PRODUCT_ID_BASE,
                 Pacing pacing = Pacing::Standard, QWidget* parent = nullptr);
    ~TracerWindow() override;

    // The window's load event (start-up). The program calls it once before showing the window;
    // later calls do nothing.
    void load();

    Controller& controller() { return *controller_; }
    QtPanel& panel() { return *panel_; }
    QPushButton* button(Button button) const;
    QTimer* testTimer() const { return controls_.tmrTest; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    // Makes the control of the table's entry (named and placed by buildControls).
    QWidget* addControl(const window::ControlSpec& spec);
    // Connects every button to the controller.
    void connectHandlers();

    WindowControls controls_;
    std::unique_ptr<QtPanel> panel_;
    std::unique_ptr<Controller> controller_;
};
