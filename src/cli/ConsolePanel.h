#pragma once

#include "base/Panel.h"

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

class Clock;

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
    void showProgress(long done, long total,
                      std::optional<long> secondsLeft = std::nullopt) override;
    void setTimerInterval(int milliseconds) override;
    void setTimerEnabled(bool enabled) override;
    bool timerEnabled() const override { return timerEnabled_; }
    int timerInterval() const { return intervalMs_; }
    void setTimerHandler(std::function<void()> onTick) override { onTick_ = std::move(onTick); }
    void endProgram() override { ended_ = true; }

    // The clock the test timer counts on. As the window's timer does, it counts each interval
    // from the tick before (or from enabling it, or from a new interval), and a tick that falls
    // due while the previous one still runs is not delivered.
    void useClock(Clock& clock) { clock_ = &clock; }
    // When the next tick falls due on that clock.
    double nextTickDue() const { return nextTickDue_; }
    // Delivers the tick that is due (the runner calls it once nextTickDue() has come).
    void fireTimer();
    bool ended() const { return ended_; }

    // Runs when the run was interrupted while a question waited for its answer.
    void setInterruptHandler(std::function<void()> onInterrupt) {
        onInterrupt_ = std::move(onInterrupt);
    }

    // Prints the final result line / event and the end event.
    void printResult();
    void printEnd(int exitStatus);
    // A line of the command line's own (usage errors, interruption); JSON mode wraps it.
    void printNote(const std::string& event, const std::string& text);

private:
    void printStatusChange(const std::string& before, const std::string& after);
    // On a terminal the progress line stays below the other output: it is wiped before each
    // output and drawn again after it, until the indicator is hidden or the run ends.
    void wipeProgressLine();
    void redrawProgressLine();
    void dropProgressLine();
    MsgAnswer ask(const std::string& question);
    double clockNow() const;

    std::ostream& out_;
    std::istream& in_;
    Options options_;
    std::map<TextBox, std::string> texts_;
    std::map<Button, bool> enabled_;
    Rgb colour_ = colours::White;
    bool timerEnabled_ = false;
    int intervalMs_ = 1000;
    Clock* clock_ = nullptr;
    double nextTickDue_ = 0.0;
    bool inTick_ = false;
    std::function<void()> onTick_;
    std::function<void()> onInterrupt_;
    bool ended_ = false;
    std::string progressLine_;            // the progress line of a terminal, while shown
    std::size_t progressShownWidth_ = 0;  // its width on the screen, 0 when wiped
};
