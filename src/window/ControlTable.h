#pragma once

#include "base/Panel.h"
#include "window/WindowLayout.h"

#include <optional>
#include <string>
#include <vector>

// The controls of the window frmTestVT4 as one table, in the order they are created (which is
// also their tab order: top to bottom, left to right). Each toolkit walks the table and makes its own control of each kind;
// only the toolkit calls differ between the windows.
namespace window {

extern const char* const Caption;  // the window's caption

enum class ControlKind {
    Label,        // a heading
    SerialBox,    // txtSN: multi-line, read-only, no scroll bars
    ResultBox,    // txtResult: one line, read-only, bold, coloured background
    StatusBox,    // txtStatus: multi-line, read-only, vertical scroll bar, lines wrapped
    ProgressBar,  // the transfer's bar with its text; hidden until a transfer runs
    CommandButton,
};

struct ControlSpec {
    ControlKind kind;
    const char* name;     // the control's name (labels share one name with an index)
    int index;            // the control array index; 0 where the control is not in an array
    const char* caption;  // empty for the text boxes and the bar
    layout::Place place;
    std::optional<Button> button;  // the panel's name of a command button
    bool visible;
    // What a screen reader calls the control: its caption, or what it holds for a box.
    const char* accessibleName;
    // The letter of the caption that Alt presses the button with (0: none), underlined.
    char accessKey = 0;
};

// Every control of the window, in creation order.
const std::vector<ControlSpec>& Controls();

// The caption with the toolkits' mark ('&') before its access key, a literal '&' doubled.
std::string MarkedCaption(const ControlSpec& spec);

// tmrTest is created disabled, with an interval of one second and the tag "0".
constexpr int kTestTimerInterval = 1000;
extern const char* const kTestTimerTag;

// The font of the visible controls, where the system has it.
extern const char* const kFontFamily;

}  // namespace window
