#pragma once

#include "base/Panel.h"
#include "base/PanelTimer.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class VirtualClock;

// What the panels of both windows share, whatever the toolkit: the texts and the result colour
// kept exactly as the operations set them, the test timer on the toolkit's timer source, and the
// modal parts (message boxes, the file dialog, ending the program), which tests replace with
// functions of their own. A toolkit's panel shows what is set and provides the dialogs.
class WindowPanel : public Panel {
public:
    struct MessageRequest {
        std::string text;
        std::string title;
        MsgIcon icon;
        MsgButtons buttons;
    };
    using MessageAnswerer = std::function<MsgAnswer(const MessageRequest&)>;
    using FileChooser = std::function<std::optional<std::string>(const FileDialogRequest&)>;

    ~WindowPanel() override;
    WindowPanel(const WindowPanel&) = delete;
    WindowPanel& operator=(const WindowPanel&) = delete;

    // Answers message boxes without showing them (empty: the toolkit's message boxes).
    void setMessageAnswerer(MessageAnswerer answerer) { answerer_ = std::move(answerer); }
    // Chooses files without the dialog (empty: the toolkit's file-open dialog).
    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    // What ending the program does (empty: the process ends at once).
    void setEndHandler(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }
    // Runs the test timer's ticks on a virtual clock instead of the toolkit's timer, which is
    // never armed again. The clock must outlive the panel.
    void driveTimerBy(VirtualClock& clock);

    void setText(TextBox box, const std::string& text) final;
    std::string text(TextBox box) const final;
    void setResultColour(Rgb colour) final;
    Rgb resultColour() const final { return colour_; }

    MsgAnswer showMessage(const std::string& text, const std::string& title, MsgIcon icon,
                          MsgButtons buttons) final;
    std::optional<std::string> chooseFile(const FileDialogRequest& request) final;
    void endProgram() final;

    void setTimerInterval(int milliseconds) override { timer_->setInterval(milliseconds); }
    void setTimerEnabled(bool enabled) final { timer_->setEnabled(enabled); }
    bool timerEnabled() const final { return timer_->enabled(); }
    void setTimerHandler(std::function<void()> onTick) final;

protected:
    // `systemTimer`: the toolkit's source of the test timer's wake-ups.
    explicit WindowPanel(std::unique_ptr<TimerSource> systemTimer);

    // What the toolkit shows of a text or of the result colour just set.
    virtual void showText(TextBox box, const std::string& text) = 0;
    // Tells a screen reader of the verdict just shown in the result box (each one set, the same
    // word again included: it is a new operation's).
    virtual void announceVerdict(const std::string& verdict) = 0;
    virtual void showResultColour(Rgb colour) = 0;
    // The toolkit's own modal message box and file-open dialog.
    virtual MsgAnswer askOperator(const MessageRequest& request) = 0;
    virtual std::optional<std::string> chooseFileInDialog(const FileDialogRequest& request) = 0;

private:
    std::map<TextBox, std::string> texts_;
    Rgb colour_ = colours::kWhite;

    MessageAnswerer answerer_;
    FileChooser chooser_;
    std::function<void()> onEnd_;

    // The sources before the timer: the timer goes first and disarms its source.
    std::unique_ptr<TimerSource> systemTimer_;
    std::unique_ptr<VirtualTimerSource> virtualTimer_;
    std::function<void()> onTick_;
    std::unique_ptr<PanelTimer> timer_;
};
