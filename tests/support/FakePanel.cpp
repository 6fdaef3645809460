#include "support/FakePanel.h"

#include "base/VirtualClock.h"

FakePanel::FakePanel(VirtualClock& clock) : clock_(clock), timerSource_(clock, ticks) {
    enableAll(true);
}

FakePanel::~FakePanel() = default;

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
    const bool progressVisible = !progressShown.empty() && progressShown.back().total > 0;
    messages.push_back({text, title, icon, buttons, answer, progressVisible});
    return answer;
}

std::optional<std::string> FakePanel::chooseFile(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    return fileChoice;
}

void FakePanel::showProgress(TransferPhase phase, long done, long total,
                             std::optional<long> secondsLeft) {
    progress.emplace_back(done, total);
    progressShown.push_back({done, total, secondsLeft, clock_.now(), phase});
}

void FakePanel::enableAll(bool enabled) {
    for (Button b : {Button::IdentifyTracer, Button::UpgradeFirmware, Button::RestoreComm,
                     Button::TestTracer, Button::RefreshUSB, Button::Exit, Button::RAMWrite}) {
        enabled_[b] = enabled;
    }
}

std::vector<std::string> FakePanel::messageTitles() const {
    std::vector<std::string> titles;
    for (const auto& m : messages) titles.push_back(m.title);
    return titles;
}
