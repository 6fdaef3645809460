#pragma once

#include "base/Clock.h"
#include "base/Panel.h"
#include "base/PanelTimer.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

// The operator window as a command line sees it: every change that the window would show is
// printed as it happens, as text for people or as one JSON object a line for scripts.
class ConsolePanel : public Panel {
public:
    enum class Format { Text, Json };
    enum class Answer { Yes, No, Ask };

    struct Options {
        Format format = Format::Text;
        Answer answer = Answer::Ask;     // questions: --yes, --no, or ask on the terminal
        bool interactive = false;        // standard input is a terminal (Ask asks there)
        bool progressOnOneLine = false;  // standard output is a terminal: progress updates in place
        std::optional<std::string> file; // the file the dialog "chooses" (upgrade FILE)
        // Waits until a line of the operator's answer can be read; false when the run was
        // interrupted meanwhile. Empty: the answer is read at once.
        std::function<bool()> awaitInput;
        // Where questions are asked (empty: the output). JSON mode asks beside its events.
        std::ostream* prompt = nullptr;
    };

    // `in` is read for the answers of questions in Ask mode when `interactive` is set.
    ConsolePanel(std::ostream& out, std::istream& in, Options options);

    void setText(TextBox box, const std::string& text) override;
    std::string text(TextBox box) const override;
    void setResultColour(Rgb colour) override { colour_ = colour; }
    Rgb resultColour() const override { return colour_; }
    void setEnabled(Button button, bool enabled) override { enabled_[button] = enabled; }
    bool isEnabled(Button button) const override;
    void setFocus(Button) override {}
    void repaint(TextBox) override {}
    void repaintAll() override {}
    void setBusyPointer(bool) override {}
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
    void endProgram() override { ended_ = true; }

    // The clock the test timer counts on (before it is given, the timer's time stands at 0).
    // Nothing wakes the timer by itself: the runner waits for timerSource().wakeUp() and then
    // calls timerSource().fireIfDue().
    void useClock(Clock& clock) { clock_ = &clock; }
    PolledTimerSource& timerSource() { return timerSource_; }
    bool ended() const { return ended_; }

    // Runs when the run was interrupted while a question waited for its answer.
    void setInterruptHandler(std::function<void()> onInterrupt) {
        onInterrupt_ = std::move(onInterrupt);
    }

    // Prints the final result line / event (the verdict word, its colour and the outcome's
    // name) and the end event.
    void printResult(const std::string& verdict, Rgb colour, const std::string& outcome);
    void printEnd(int exitStatus);
    // A line of the command line's own (usage errors, interruption); JSON mode wraps it.
    void printNote(const std::string& event, const std::string& text);
    // One event of the command line's own: `event` in JSON mode, else the line `text`.
    void printEvent(const nlohmann::ordered_json& event, const std::string& text);

private:
    void printStatusChange(const std::string& before, const std::string& after);
    // On a terminal the progress line stays below the other output: it is wiped before each
    // output and drawn again after it, until the indicator is hidden or the run ends.
    void wipeProgressLine();
    void redrawProgressLine();
    void writeProgressLine();
    // Ends the progress line, keeping the last block's line as a line of its own.
    void dropProgressLine();
    void keepBlockLine();
    MsgAnswer ask(const std::string& question);

    std::ostream& out_;
    std::istream& in_;
    Options options_;
    std::map<TextBox, std::string> texts_;
    std::map<Button, bool> enabled_;
    Rgb colour_ = colours::kWhite;
    // The timer's time: the clock once given.
    class ClockTime : public Clock {
    public:
        explicit ClockTime(Clock*& clock) : clock_(clock) {}
        double now() override { return clock_ ? clock_->now() : 0.0; }
        void pump(double maxSeconds) override {
            if (clock_) clock_->pump(maxSeconds);
        }

    private:
        Clock*& clock_;
    };
    Clock* clock_ = nullptr;
    ClockTime time_{clock_};
    PolledTimerSource timerSource_{time_};
    PanelTimer timer_{timerSource_};
    std::function<void()> onInterrupt_;
    bool ended_ = false;
    // The progress line of a terminal, while the indicator shows: the count (or the last block's
    // status line) and the time left. Its width on the screen, 0 when wiped.
    std::size_t progressShownWidth_ = 0;
    std::string progressCount_;           // "Progress: 64 of 25600"
    std::string progressLeft_;            // ", 3:12 left", or empty
    std::string blockLine_;  // the last block's status line, shown in place of the count
};
