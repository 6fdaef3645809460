#include "support/FakePanel.h"

#include "base/VirtualClock.h"

FakePanel::FakePanel(VirtualClock& clock) : clock_(clock) { enableAll(true); }

FakePanel::~FakePanel() {
    if (timerEvent_) clock_.cancel(timerEvent_);
}

void FakePanel::setText(TextBox box, const std::string& text) {
    if (beforeSetText) beforeSetText(box, text);
    texts_[box] = text;
    textHistory[box].push_back(text);
}

std::string FakePanel::text(TextBox box) const {
    auto it = texts_.find(box);
    return it == texts_.end() ? std::string() : it->second;
}

bool FakePanel::isEnabled(Button button) const {
    auto it = enabled_.find(button);
    return it != enabled_.end() && it->second;
}

MsgAnswer FakePanel::showMessage(const std::string& text, const std::string& title, MsgIcon icon,
                                 MsgButtons buttons) {
    MsgAnswer answer = MsgAnswer::Ok;
    if (buttons == MsgButtons::YesNo) {
        answer = MsgAnswer::No;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
    }
    messages.push_back({text, title, icon, buttons, answer});
    return answer;
}

std::optional<std::string> FakePanel::chooseFile(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    return fileChoice;
}

void FakePanel::setTimerInterval(int milliseconds) {
    intervalMs_ = milliseconds;
    if (timerEnabled_) armTimer();  // a new interval restarts the count, as a window timer does
}

void FakePanel::setTimerEnabled(bool enabled) {
    if (enabled == timerEnabled_) return;
    timerEnabled_ = enabled;
    if (enabled) {
        armTimer();
    } else if (timerEvent_) {
        clock_.cancel(timerEvent_);
        timerEvent_ = 0;
    }
}

void FakePanel::armTimer() {
    if (timerEvent_) clock_.cancel(timerEvent_);
    timerEvent_ = clock_.schedule(clock_.now() + intervalMs_ / 1000.0, [this] {
        timerEvent_ = 0;
        // The next tick is armed before this one runs: like a window timer, it keeps firing
        // while a tick waits, and the tick handler must guard against running twice.
        armTimer();
        ++ticks;
        if (onTick_) onTick_();
    });
}

void FakePanel::enableAll(bool enabled) {
    for (Button b : {Button::Stop, Button::UpgradeFirmware, Button::RestoreComm, Button::Test,
                     Button::USBRefresh, Button::Close, Button::RAMWrite}) {
        enabled_[b] = enabled;
    }
}

std::vector<std::string> FakePanel::messageTitles() const {
    std::vector<std::string> titles;
    for (const auto& m : messages) titles.push_back(m.title);
    return titles;
}
