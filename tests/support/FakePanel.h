#pragma once

#include "base/Panel.h"
#include "base/PanelTimer.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class VirtualClock;

// A Panel for tests: remembers every text, colour, button state and message box, answers the
// message boxes and the file dialog from a script, and runs the test timer on a virtual clock.
class FakePanel : public Panel {
public:
    explicit FakePanel(VirtualClock& clock);
    ~FakePanel() override;

    struct Message {
        std::string text;
        std::string title;
        MsgIcon icon;
        MsgButtons buttons;
        MsgAnswer answer;
        bool progressVisible = false;  // the progress indicator was showing under the box
    };

    // Script: answers for the next Yes/No boxes (default No when the script is empty).
    std::deque<MsgAnswer> answers;
    // Script: the file dialog's answer (nothing = the operator cancels).
    std::optional<std::string> fileChoice;
    // Called before each text is set; a test throws from it to fail the operation right there.
    std::function<void(TextBox box, const std::string& text)> beforeSetText;

    std::vector<Message> messages;
    std::vector<FileDialogRequest> fileRequests;
    std::map<TextBox, std::vector<std::string>> textHistory;  // every text set, per box
    std::map<TextBox, int> repaints;
    std::vector<std::pair<long, long>> progress;
    struct ProgressShown {
        long done, total;
        std::optional<long> secondsLeft;
        double time;  // on the clock
        TransferPhase phase = TransferPhase::Writing;
    };
    std::vector<ProgressShown> progressShown;  // the same, with the time left and when
    std::optional<Button> focus;
    bool busy = false;
    bool ended = false;
    int ticks = 0;  // times the timer fell due, a tick dropped during another included

    void setText(TextBox box, const std::string& text) override;
    std::string text(TextBox box) const override;
    void setResultColour(Rgb colour) override { colour_ = colour; }
    Rgb resultColour() const override { return colour_; }
    void setEnabled(Button button, bool enabled) override { enabled_[button] = enabled; }
    bool isEnabled(Button button) const override;
    void setFocus(Button button) override { focus = button; }
    void repaint(TextBox box) override { ++repaints[box]; }
    void repaintAll() override {}
    void setBusyPointer(bool b) override { busy = b; }
    MsgAnswer showMessage(const std::string& text, const std::string& title, MsgIcon icon,
                          MsgButtons buttons) override;
    std::optional<std::string> chooseFile(const FileDialogRequest& request) override;
    void showProgress(TransferPhase phase, long done, long total,
                      std::optional<long> secondsLeft = std::nullopt) override;
    void setTimerInterval(int milliseconds) override { timer_.setInterval(milliseconds); }
    void setTimerEnabled(bool enabled) override { timer_.setEnabled(enabled); }
    bool timerEnabled() const override { return timer_.enabled(); }
    int timerInterval() const { return timer_.interval(); }
    void setTimerHandler(std::function<void()> onTick) override {
        timer_.setHandler(std::move(onTick));
    }
    void endProgram() override { ended = true; }

    // Sets every button's state at once (all enabled by default).
    void enableAll(bool enabled);
    // Titles of the message boxes shown, in order.
    std::vector<std::string> messageTitles() const;

private:
    // The timer's wake-ups on the virtual clock, counted in `ticks`.
    class CountingSource : public VirtualTimerSource {
    public:
        CountingSource(VirtualClock& clock, int& count) : VirtualTimerSource(clock), count_(count) {}
        void arm(double seconds, std::function<void()> fire) override {
            VirtualTimerSource::arm(seconds, [this, fire = std::move(fire)] {
                ++count_;
                fire();
            });
        }

    private:
        int& count_;
    };

    VirtualClock& clock_;
    std::map<TextBox, std::string> texts_;
    std::map<Button, bool> enabled_;
    Rgb colour_ = colours::kWhite;
    CountingSource timerSource_;
    PanelTimer timer_{timerSource_};
};
