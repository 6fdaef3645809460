#pragma once

#include "window/WindowPanel.h"

#include <string>
#include <vector>

// Stands in for the operator at a window's modal parts: message boxes are recorded and answered
// (OK, or the Yes/No answer set here) instead of being shown, and ending the program is counted.
struct ScriptedModals {
    void attachTo(WindowPanel& panel) {
        panel.setMessageAnswerer([this](const WindowPanel::MessageRequest& m) {
            messages.push_back(m);
            return m.buttons == MsgButtons::Ok ? MsgAnswer::Ok : yesNoAnswer;
        });
        panel.setEndHandler([this] { ++endCalls; });
    }

    std::vector<std::string> messageTitles() const {
        std::vector<std::string> titles;
        for (const auto& m : messages) titles.push_back(m.title);
        return titles;
    }

    std::vector<WindowPanel::MessageRequest> messages;
    MsgAnswer yesNoAnswer = MsgAnswer::No;
    int endCalls = 0;
};
