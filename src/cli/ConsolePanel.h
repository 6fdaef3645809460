#pragma once

#include "base/Panel.h"

#include <functional>
#include <map>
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
    void showProgress(long done, long total) override;
    void setTimerInterval(int milliseconds) override { intervalMs_ = milliseconds; }
    void setTimerEnabled(bool enabled) override { timerEnabled_ = enabled; }
    bool timerEnabled() const override { return timerEnabled_; }
    int timerInterval() const { return intervalMs_; }
    void setTimerHandler(std::function<void()> onTick) override { onTick_ = std::move(onTick); }
    void endProgram() override { ended_ = true; }

    // One tick of the test timer (the runner calls it every interval while the timer runs).
    void fireTimer();
    bool ended() const { return ended_; }

    // Prints the final result line / event and the end event.
    void printResult();
    void printEnd(int exitStatus);
    // A line of the command line's own (usage errors, interruption); JSON mode wraps it.
    void printNote(const std::string& event, const std::string& text);

private:
    void printStatusChange(const std::string& before, const std::string& after);
    void endProgressLine();
    MsgAnswer ask(const std::string& text);

    std::ostream& out_;
    std::istream& in_;
    Options options_;
    std::map<TextBox, std::string> texts_;
    std::map<Button, bool> enabled_;
    Rgb colour_ = colours::White;
    bool timerEnabled_ = false;
    int intervalMs_ = 1000;
    std::function<void()> onTick_;
    bool ended_ = false;
    bool progressLineOpen_ = false;
};
