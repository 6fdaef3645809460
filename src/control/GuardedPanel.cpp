#include "control/GuardedPanel.h"

namespace {
constexpr Button kOperationButtons[] = {Button::IdentifyTracer, Button::UpgradeFirmware,
                                        Button::RestoreComm,    Button::TestTracer,
                                        Button::RefreshUSB,     Button::RAMWrite};
constexpr TextBox kBoxes[] = {TextBox::SN, TextBox::Status, TextBox::Result};
// The visible buttons in tab order: where the focus goes when its own button is disabled.
constexpr Button kTabOrder[] = {Button::IdentifyTracer, Button::UpgradeFirmware,
                                Button::RestoreComm,    Button::TestTracer,
                                Button::RefreshUSB,     Button::Exit};
}  // namespace

void GuardedPanel::guard(std::optional<Button> startedBy) {
    if (guarding_) return;
    lastCritical_.clear();
    for (Button b : kOperationButtons) kept_[b] = front_.isEnabled(b);
    keptFocus_.reset();
    startedBy_ = startedBy;
    guarding_ = true;
    if (muted_) return;
    for (Button b : kOperationButtons) front_.setEnabled(b, false);
}

void GuardedPanel::release() {
    if (!guarding_) return;
    guarding_ = false;
    if (muted_) return;
    for (Button b : kOperationButtons) front_.setEnabled(b, kept_[b]);
    const std::optional<Button> wanted = keptFocus_ ? keptFocus_ : startedBy_;
    keptFocus_.reset();
    startedBy_.reset();
    if (wanted && front_.isEnabled(*wanted)) {
        front_.setFocus(*wanted);
        return;
    }
    for (Button b : kTabOrder) {
        if (front_.isEnabled(b)) {
            front_.setFocus(b);
            return;
        }
    }
}

void GuardedPanel::mute() {
    if (muted_) return;
    for (TextBox box : kBoxes) mutedTexts_[box] = front_.text(box);
    mutedColour_ = front_.resultColour();
    muted_ = true;
}

void GuardedPanel::setText(TextBox box, const std::string& text) {
    if (muted_) {
        mutedTexts_[box] = text;
        return;
    }
    front_.setText(box, text);
}

std::string GuardedPanel::text(TextBox box) const {
    if (!muted_) return front_.text(box);
    const auto it = mutedTexts_.find(box);
    return it == mutedTexts_.end() ? std::string() : it->second;
}

void GuardedPanel::setResultColour(Rgb colour) {
    if (muted_) {
        mutedColour_ = colour;
        return;
    }
    front_.setResultColour(colour);
}

Rgb GuardedPanel::resultColour() const { return muted_ ? mutedColour_ : front_.resultColour(); }

void GuardedPanel::setEnabled(Button button, bool enabled) {
    if (guarding_ && Guarded(button)) {
        kept_[button] = enabled;
        return;
    }
    if (!muted_) front_.setEnabled(button, enabled);
}

bool GuardedPanel::isEnabled(Button button) const {
    if (guarding_ && Guarded(button)) {
        const auto it = kept_.find(button);
        return it != kept_.end() && it->second;
    }
    return front_.isEnabled(button);
}

void GuardedPanel::setFocus(Button button) {
    // A button shown disabled cannot take the focus: it goes where the operation put it once the
    // buttons are released.
    if (guarding_) {
        keptFocus_ = button;
        return;
    }
    if (!muted_) front_.setFocus(button);
}

void GuardedPanel::repaint(TextBox box) {
    if (!muted_) front_.repaint(box);
}

void GuardedPanel::repaintAll() {
    if (!muted_) front_.repaintAll();
}

void GuardedPanel::setBusyPointer(bool busy) {
    if (!muted_) front_.setBusyPointer(busy);
}

MsgAnswer GuardedPanel::showMessage(const std::string& text, const std::string& title,
                                    MsgIcon icon, MsgButtons buttons) {
    if (icon == MsgIcon::Critical) lastCritical_ = text;
    if (muted_) return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    return front_.showMessage(text, title, icon, buttons);
}

std::optional<std::string> GuardedPanel::chooseFile(const FileDialogRequest& request) {
    if (muted_) return std::nullopt;
    return front_.chooseFile(request);
}

void GuardedPanel::showProgress(TransferPhase phase, long done, long total,
                                std::optional<long> secondsLeft) {
    if (!muted_) front_.showProgress(phase, done, total, secondsLeft);
}
