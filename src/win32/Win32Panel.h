#pragma once

#include "base/Panel.h"
#include "win32/Win32Controls.h"
#include "window/WindowPanel.h"

#include <optional>
#include <string>

#include <windows.h>

// The Panel of the Win32 window: texts, colours and buttons are the controls themselves, message
// boxes and the file dialog are the system's own, owned by the window; the test timer wakes up
// through a Win32 timer. Texts are UTF-8 here and UTF-16 in the controls.
class Win32Panel : public WindowPanel {
public:
    explicit Win32Panel(const Win32Controls& controls);
    ~Win32Panel() override;

    // What the window asks while it draws: the result box's background, whether the hourglass
    // is shown, and the progress bar (an owner-drawn control).
    HBRUSH resultBrush() const { return resultBrush_; }
    COLORREF resultColourRef() const;
    bool busy() const { return busy_; }
    void drawProgress(const DRAWITEMSTRUCT& item) const;
    // The progress bar's text as shown ("42 % - 2:51 left"); empty while it is hidden.
    const std::string& progressText() const { return progressText_; }

    void setEnabled(Button button, bool enabled) override;
    bool isEnabled(Button button) const override;
    void setFocus(Button button) override;

    void repaint(TextBox box) override;
    void repaintAll() override;

    void setBusyPointer(bool busy) override;

    void showProgress(TransferPhase phase, long done, long total,
                      std::optional<long> secondsLeft = std::nullopt) override;

private:
    void showText(TextBox box, const std::string& text) override;
    void announceVerdict(const std::string& verdict) override;
    void showResultColour(Rgb colour) override;
    MsgAnswer askOperator(const MessageRequest& request) override;
    std::optional<std::string> chooseFileInDialog(const FileDialogRequest& request) override;

    HWND boxControl(TextBox box) const;
    HWND buttonControl(Button button) const;

    Win32Controls c_;
    HBRUSH resultBrush_ = nullptr;
    bool busy_ = false;
    long progressDone_ = 0;
    long progressTotal_ = 0;
    std::string progressText_;
};
