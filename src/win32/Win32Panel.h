#pragma once

#include "base/Panel.h"
#include "base/PanelTimer.h"
#include "win32/Win32Controls.h"
#include "win32/Win32TimerSource.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <windows.h>

class VirtualClock;

// The Panel of the Win32 window: texts, colours and buttons are the controls themselves, message
// boxes and the file dialog are the system's own, owned by the window; the test timer wakes up
// through a Win32 timer. Texts are UTF-8 here and UTF-16 in the controls.
//
// Tests replace the modal parts (message boxes, file dialog, ending the program) with functions
// of their own and can run the test timer on a virtual clock.
class Win32Panel : public Panel {
public:
    struct MessageRequest {
        std::string text;
        std::string title;
        MsgIcon icon;
        MsgButtons buttons;
    };
    using MessageAnswerer = std::function<MsgAnswer(const MessageRequest&)>;
    using FileChooser = std::function<std::optional<std::string>(const FileDialogRequest&)>;

    explicit Win32Panel(const Win32Controls& controls);
    ~Win32Panel() override;
    Win32Panel(const Win32Panel&) = delete;
    Win32Panel& operator=(const Win32Panel&) = delete;

    // Answers message boxes without showing them (empty: the system's message boxes).
    void setMessageAnswerer(MessageAnswerer answerer) { answerer_ = std::move(answerer); }
    // Chooses files without the dialog (empty: the system's file-open dialog).
    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    // What ending the program does (empty: the process ends at once).
    void setEndHandler(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }
    // Runs the test timer's ticks on a virtual clock instead of the system's timer. The clock
    // must outlive the panel.
    void driveTimerBy(VirtualClock& clock);

    // What the window asks while it draws: the result box's background, whether the hourglass
    // is shown, and the progress bar (an owner-drawn control).
    HBRUSH resultBrush() const { return resultBrush_; }
    COLORREF resultColourRef() const { return RGB(colour_.r, colour_.g, colour_.b); }
    bool busy() const { return busy_; }
    void drawProgress(const DRAWITEMSTRUCT& item) const;
    // The progress bar's text as shown ("42 % - 2:51 left"); empty while it is hidden.
    const std::string& progressText() const { return progressText_; }

    void setText(TextBox box, const std::string& text) override;
    std::string text(TextBox box) const override;
    void setResultColour(Rgb colour) override;
    Rgb resultColour() const override { return colour_; }

    void setEnabled(Button button, bool enabled) override;
    bool isEnabled(Button button) const override;
    void setFocus(Button button) override;

    void repaint(TextBox box) override;
    void repaintAll() override;

    void setBusyPointer(bool busy) override;

    MsgAnswer showMessage(const std::string& text, const std::string& title, MsgIcon icon,
                          MsgButtons buttons) override;
    std::optional<std::string> chooseFile(const FileDialogRequest& request) override;

    void showProgress(long done, long total,
                      std::optional<long> secondsLeft = std::nullopt) override;

    void setTimerInterval(int milliseconds) override { timer_->setInterval(milliseconds); }
    void setTimerEnabled(bool enabled) override { timer_->setEnabled(enabled); }
    bool timerEnabled() const override { return timer_->enabled(); }
    void setTimerHandler(std::function<void()> onTick) override;

    void endProgram() override;

private:
    HWND boxControl(TextBox box) const;
    HWND buttonControl(Button button) const;

    Win32Controls c_;
    std::map<TextBox, std::string> texts_;  // the texts exactly as the operations set them
    Rgb colour_ = colours::White;
    HBRUSH resultBrush_ = nullptr;
    bool busy_ = false;
    long progressDone_ = 0;
    long progressTotal_ = 0;
    std::string progressText_;

    MessageAnswerer answerer_;
    FileChooser chooser_;
    std::function<void()> onEnd_;

    std::function<void()> onTick_;
    Win32TimerSource systemSource_;
    std::unique_ptr<VirtualTimerSource> virtualSource_;
    std::unique_ptr<PanelTimer> timer_;
};
