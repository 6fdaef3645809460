#pragma once

#include "wine/WineProgram.h"

#include <string>
#include <vector>

// A control of a window of another program, as the probe reads it.
struct RemoteControl {
    int id = 0;
    std::string className;  // "Button", "Edit", "Static", ...
    bool enabled = false;
    bool visible = false;   // the control's own visibility, whatever its window's
    std::string text;
};

// The windows of the programs in the tests' Wine session, read and driven as their operator
// would, through the Windows build's window probe (one probe for the object's lifetime). Windows
// are named by their exact title.
class RemoteWindows {
public:
    RemoteWindows();
    ~RemoteWindows();
    RemoteWindows(const RemoteWindows&) = delete;
    RemoteWindows& operator=(const RemoteWindows&) = delete;

    // Until a visible top-level window has the title; False after `seconds`.
    bool waitFor(const std::string& title, double seconds);
    // Until no visible top-level window has the title; False after `seconds`.
    bool waitGone(const std::string& title, double seconds);
    // The window's controls in creation order; empty when there is no such window or a control
    // did not answer.
    std::vector<RemoteControl> controls(const std::string& title);
    // The probe's answer: "ok", or why not ("disabled", "no-control", "no-window", ...).
    std::string click(const std::string& title, const std::string& caption);
    std::string select(const std::string& title, const std::string& item);
    // Types `path` as the file name of a file dialog and presses Open.
    std::string openFile(const std::string& title, const std::string& path);
    std::string close(const std::string& title);
    // The titles of the visible top-level windows, and those of the dialog boxes among them
    // (message boxes, file dialogs).
    std::vector<std::string> windows();
    std::vector<std::string> dialogs();
    // The file names of the running programs.
    std::vector<std::string> processes();
    // Every visible window with the texts of its controls: what the screen shows, for a
    // failure's message.
    std::string describe();

private:
    struct Listed {
        std::string kind;
        std::vector<std::string> fields;
    };
    std::string call(const std::string& line, double seconds);
    std::vector<Listed> list(const std::string& line);

    WineProgram probe_;
};
