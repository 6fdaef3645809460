#pragma once

#include "app/QtTimerSource.h"
#include "app/WindowControls.h"
#include "base/Panel.h"
#include "window/WindowPanel.h"

#include <optional>
#include <string>

class QWidget;

// The Panel of the Qt window: texts, colours and buttons are the widgets themselves, message
// boxes and the file dialog are Qt's modal dialogs, the test timer wakes up through a QTimer.
class QtPanel : public WindowPanel {
public:
    explicit QtPanel(const WindowControls& controls);
    ~QtPanel() override;

    void setEnabled(Button button, bool enabled) override;
    bool isEnabled(Button button) const override;
    void setFocus(Button button) override;

    void repaint(TextBox box) override;
    void repaintAll() override;

    void setBusyPointer(bool busy) override;

    void showProgress(TransferPhase phase, long done, long total,
                      std::optional<long> secondsLeft = std::nullopt) override;

    void setTimerInterval(int milliseconds) override;

private:
    void showText(TextBox box, const std::string& text) override;
    void announceVerdict(const std::string& verdict) override;
    void showResultColour(Rgb colour) override;
    MsgAnswer askOperator(const MessageRequest& request) override;
    std::optional<std::string> chooseFileInDialog(const FileDialogRequest& request) override;

    QWidget* boxWidget(TextBox box) const;
    QWidget* buttonWidget(Button button) const;

    WindowControls c_;
    bool busy_ = false;
};
