/*
 * Keeps the panel's texts, result colour and timer, and hands display work to functions such as
 * showText and askOperator. Messages, file choices and the program's end go to an installed
 * callback if there is one, otherwise to the real dialog or exit.
 */
#include "window/WindowPanel.h"

#include "base/VirtualClock.h"

#include <cstdio>
#include <cstdlib>

// timer_ is built on *systemTimer_, so the class must declare systemTimer_ first.
WindowPanel::WindowPanel(std::unique_ptr<TimerSource> systemTimer)
    : systemTimer_(std::move(systemTimer)), timer_(std::make_unique<PanelTimer>(*systemTimer_)) {}

WindowPanel::~WindowPanel() = default;

void WindowPanel::setText(TextBox box, const std::string& text) {
    texts_[box] = text;
    showText(box, text);
    if (box == TextBox::Result && !text.empty()) announceVerdict(text);
}

std::string WindowPanel::text(TextBox box) const {
    auto it = texts_.find(box);
    return it == texts_.end() ? std::string() : it->second;
}

void WindowPanel::setResultColour(Rgb colour) {
    colour_ = colour;
    showResultColour(colour);
}

MsgAnswer WindowPanel::showMessage(const std::string& text, const std::string& title,
                                   MsgIcon icon, MsgButtons buttons) {
    const MessageRequest request{text, title, icon, buttons};
    const MsgAnswer answer = answerer_ ? answerer_(request) : askOperator(request);
    // An OK box has one answer, whatever closed it.
    return buttons == MsgButtons::Ok ? MsgAnswer::Ok : answer;
}

std::optional<std::string> WindowPanel::chooseFile(const FileDialogRequest& request) {
    return chooser_ ? chooser_(request) : chooseFileInDialog(request);
}

void WindowPanel::endProgram() {
    if (onEnd_) {
        onEnd_();
        return;
    }
    // Exit ends the process at once: no further event reaches the window. The devices are closed
    // already, and every file the program writes is closed after each entry.
    std::fflush(nullptr);
    // _Exit runs no destructors or atexit handlers and need not flush C streams, hence the fflush
    // before it.
    std::_Exit(0);
}

void WindowPanel::setTimerHandler(std::function<void()> onTick) {
    onTick_ = std::move(onTick);
    timer_->setHandler(onTick_);
}

void WindowPanel::driveTimerBy(VirtualClock& clock) {
    // Read before timer_ is replaced, so the new timer takes over its state.
    const bool enabled = timer_->enabled();
    const int interval = timer_->interval();
    // Stops the system source, which no longer drives the panel's timer.
    systemTimer_->disarm();
    virtualTimer_ = std::make_unique<VirtualTimerSource>(clock);
    timer_ = std::make_unique<PanelTimer>(*virtualTimer_);
    timer_->setInterval(interval);
    timer_->setHandler(onTick_);
    // Enabled last, when interval and handler are already in place.
    timer_->setEnabled(enabled);
}
