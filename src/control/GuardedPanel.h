#pragma once

#include "base/Panel.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

// The panel the operations see, in front of the front end's own. While an operation runs it
// keeps the states the operation gives the buttons of the operations (all but Exit) and shows
// those buttons disabled, so that no second operation can be started; release() then shows the
// kept states. Once muted (the program is ending, the run was interrupted) nothing more reaches
// the front end: texts are only kept, questions are answered No and the file dialog is
// cancelled. When the operation ends the focus goes where the operation put it, else back to the
// button that started it; where that button is now disabled, to the first enabled button in tab
// order.
class GuardedPanel : public Panel {
public:
    explicit GuardedPanel(Panel& front) : front_(front) {}

    // `startedBy`: the button whose click started the operation (none at start-up).
    void guard(std::optional<Button> startedBy = std::nullopt);
    void release();
    bool guarding() const { return guarding_; }
    void mute();
    bool muted() const { return muted_; }

    // The text of the last critical message box of the operation guarded now (or last), shown
    // or not: the fault it named.
    const std::string& lastCriticalMessage() const { return lastCritical_; }

    // The handler the operations installed for the test timer (the controller runs it).
    const std::function<void()>& tickHandler() const { return tick_; }

    void setText(TextBox box, const std::string& text) override;
    std::string text(TextBox box) const override;
    void setResultColour(Rgb colour) override;
    Rgb resultColour() const override;
    void setEnabled(Button button, bool enabled) override;
    bool isEnabled(Button button) const override;
    void setFocus(Button button) override;
    void repaint(TextBox box) override;
    void repaintAll() override;
    void setBusyPointer(bool busy) override;
    MsgAnswer showMessage(const std::string& text, const std::string& title, MsgIcon icon,
                          MsgButtons buttons) override;
    std::optional<std::string> chooseFile(const FileDialogRequest& request) override;
    void showProgress(TransferPhase phase, long done, long total,
                      std::optional<long> secondsLeft = std::nullopt) override;
    void setTimerInterval(int milliseconds) override { front_.setTimerInterval(milliseconds); }
    void setTimerEnabled(bool enabled) override { front_.setTimerEnabled(enabled); }
    bool timerEnabled() const override { return front_.timerEnabled(); }
    void setTimerHandler(std::function<void()> onTick) override { tick_ = std::move(onTick); }
    void endProgram() override { front_.endProgram(); }

private:
    static bool Guarded(Button button) { return button != Button::Exit; }

    Panel& front_;
    bool guarding_ = false;
    bool muted_ = false;
    std::map<Button, bool> kept_;         // while guarding: the operation's button states
    std::optional<Button> keptFocus_;     // while guarding: where the operation put the focus
    std::optional<Button> startedBy_;     // while guarding: the button that started it
    std::map<TextBox, std::string> mutedTexts_;
    Rgb mutedColour_;
    std::function<void()> tick_;
    std::string lastCritical_;
};
