#pragma once

#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/Panel.h"
#include "base/VirtualClock.h"
#include "control/Controller.h"
#include "sim/Scenarios.h"
#include "support/ButtonStates.h"
#include "support/ControllerProbe.h"
#include "support/ScriptedModals.h"
#include "support/TempFolder.h"
#include "support/WatchedCradle.h"
#include "tracer/Station.h"
#include "window/ControlTable.h"
#include "window/WindowPanel.h"

#include <memory>
#include <string>

// The operator window of either toolkit on the simulated cradle in virtual time, as the tests of
// what both windows do drive it: controls are named as in the shared control table, clicked as
// the mouse clicks them and read as the operator sees them. Message boxes are recorded and
// answered from the script of ScriptedModals instead of being shown; ending the program is
// recorded. Each toolkit's suite implements it once (and MakeWindowRig).
class WindowRig : public ScriptedModals {
public:
    virtual ~WindowRig() = default;
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    // The window's load event (start-up).
    virtual void load() = 0;
    // A click on the named button as the mouse gives it: a disabled button ignores it.
    virtual void click(const std::string& control) = 0;
    // Whether the named control is enabled, as the control itself says.
    virtual bool enabled(const std::string& control) = 0;
    // The text the named control shows, each of its line breaks as CR LF.
    virtual std::string shown(const std::string& control) = 0;
    // How many lines the named text box shows.
    virtual int shownLines(const std::string& control) = 0;
    // The result box's background colour as the window draws it.
    virtual Rgb resultBackground() = 0;
    // Whether the progress bar is shown, and the text it shows.
    virtual bool progressShown() = 0;
    virtual std::string progressText() = 0;
    // Whether the hourglass is shown.
    virtual bool busyPointerShown() = 0;
    // Closes the window as the system's close box does; returns whether it closed.
    virtual bool closeWindow() = 0;
    // The name of the control with the keyboard focus ("" for none).
    virtual std::string focused() = 0;
    // Enter pressed on the keyboard, as it reaches the control with the focus.
    virtual void pressEnter() = 0;

    virtual WindowPanel& panel() = 0;
    virtual Controller& controller() = 0;

    // The shared state of the operations behind the window: the one place the tests reach it.
    Station& station() { return ControllerProbe(controller()).station(); }

    // The enabled states of the six visible buttons, as their controls say.
    ButtonStates buttonStates() {
        return ReadButtonStates([this](Button b) { return enabled(ButtonName(b)); });
    }

    // The name of a button's control in the control table.
    static std::string ButtonName(Button button) {
        for (const window::ControlSpec& spec : window::Controls()) {
            if (spec.button == button) return spec.name;
        }
        return {};
    }

    TempFolder folder;
    VirtualClock clock;
    ClockLocalTime localTime;
    WatchedCradle cradle;

protected:
    // `scenario`: the tracer in the cradle ("" for none loaded).
    explicit WindowRig(const std::string& scenario)
        : localTime(clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0})), cradle(clock) {
        if (!scenario.empty()) LoadScenario(cradle, scenario, localTime.now());
    }

    // Answers the panel's modal parts from the script and runs its timer on the virtual clock.
    void attach(WindowPanel& windowPanel) {
        attachTo(windowPanel);
        windowPanel.driveTimerBy(clock);
    }
};

// The window of the toolkit the suite is built for, with `scenario`'s tracer in the cradle.
std::unique_ptr<WindowRig> MakeWindowRig(const std::string& scenario = "healthy");
