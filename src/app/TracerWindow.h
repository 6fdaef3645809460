#pragma once

#include "app/WindowControls.h"
#include "app/WindowLayout.h"
#include "base/Panel.h"
#include "link/FtdiDriver.h"

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

class Clock;
class LocalTime;
class QCloseEvent;
class QLabel;
class QPushButton;
class QTimer;
class QtPanel;
class FirmwareUpgrade;
class TestCycle;
struct Station;

// The operator window frmTestVT4: six buttons, three text boxes, the test timer. It builds the
// station on the clock, local time and driver it is given; its handlers only forward to the
// operations.
class TracerWindow : public QWidget {
    Q_OBJECT

public:
    static const char* const Caption;

    TracerWindow(Clock& clock, LocalTime& localTime, FtdiDriver& driver,
                 const std::filesystem::path& programFolder,
                 std::uint16_t interfaceProductIdBase = ft::DEFAULT_PRODUCT_ID_BASE,
                 QWidget* parent = nullptr);
    ~TracerWindow() override;

    // The window's load event (start-up). The program calls it once before showing the window;
    // later calls do nothing.
    void load();

    Station& station() { return *station_; }
    QtPanel& panel() { return *panel_; }
    QPushButton* button(Button button) const;
    QTimer* testTimer() const { return controls_.tmrTest; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    QPushButton* addButton(Button id, const char* name, const char* caption,
                           const layout::Place& place);
    // Connects every button and the test timer to its operation.
    void connectHandlers();
    void onClick(Button id, std::function<void()> handler);

    WindowControls controls_;
    std::unique_ptr<QtPanel> panel_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<TestCycle> testCycle_;              // Test Tracer and the tmrTest ticks
    std::unique_ptr<FirmwareUpgrade> firmwareUpgrade_;  // Upgrade Firmware
    bool loaded_ = false;
};
