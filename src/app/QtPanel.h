#pragma once

#include "app/QtTimerSource.h"
#include "app/WindowControls.h"
#include "base/Panel.h"
#include "base/PanelTimer.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class VirtualClock;
class QWidget;

// The Panel of the real window: texts, colours and buttons are the widgets themselves, message
// boxes and the file dialog are Qt's modal dialogs, the test timer wakes up through a QTimer.
//
// Tests replace the modal parts (message boxes, file dialog, ending the program) with functions
// of their own and can run the test timer on a virtual clock.
class QtPanel : public Panel {
public:
    struct MessageRequest {
        std::string text;
        std::string title;
        MsgIcon icon;
        MsgButtons buttons;
    };
    using MessageAnswerer = std::function<MsgAnswer(const MessageRequest&)>;
    using FileChooser = std::function<std::optional<std::string>(const FileDialogRequest&)>;

    explicit QtPanel(const WindowControls& controls);
    ~QtPanel() override;
    QtPanel(const QtPanel&) = delete;
    QtPanel& operator=(const QtPanel&) = delete;

    // Answers message boxes without showing them (empty: real message boxes).
    void setMessageAnswerer(MessageAnswerer answerer) { answerer_ = std::move(answerer); }
    // Chooses files without the dialog (empty: the real file-open dialog).
    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    // What ending the program does (empty: the process ends at once).
    void setEndHandler(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }
    // Runs the test timer's ticks on a virtual clock instead of the QTimer's real time; the
    // QTimer keeps the interval but is never started. The clock must outlive the panel.
    void driveTimerBy(VirtualClock& clock);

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

    void setTimerInterval(int milliseconds) override;
    void setTimerEnabled(bool enabled) override { timer_->setEnabled(enabled); }
    bool timerEnabled() const override { return timer_->enabled(); }
    void setTimerHandler(std::function<void()> onTick) override;

    void endProgram() override;

private:
    QWidget* boxWidget(TextBox box) const;
    QWidget* buttonWidget(Button button) const;

    WindowControls c_;
    std::map<TextBox, std::string> texts_;  // the texts exactly as the operations set them
    Rgb colour_ = colours::White;
    bool busy_ = false;

    MessageAnswerer answerer_;
    FileChooser chooser_;
    std::function<void()> onEnd_;

    std::function<void()> onTick_;
    QtTimerSource qtSource_;
    std::unique_ptr<VirtualTimerSource> virtualSource_;
    std::unique_ptr<PanelTimer> timer_;
};
