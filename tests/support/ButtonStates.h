#pragma once

#include "base/Panel.h"

#include <functional>
#include <map>

// The six visible buttons' enabled states, and the two resting states of the window.
using ButtonStates = std::map<Button, bool>;

inline ButtonStates ReadButtonStates(const std::function<bool(Button)>& isEnabled) {
    ButtonStates states;
    for (Button b : {Button::Stop, Button::UpgradeFirmware, Button::RestoreComm, Button::Test,
                     Button::USBRefresh, Button::Close}) {
        states[b] = isEnabled(b);
    }
    return states;
}

// Connected and idle: Exit, Test Tracer and Identify Tracer.
inline const ButtonStates ConnectedIdle{
    {Button::Stop, true},  {Button::UpgradeFirmware, false}, {Button::RestoreComm, false},
    {Button::Test, true},  {Button::USBRefresh, false},      {Button::Close, true}};
// Not connected: only Refresh USB.
inline const ButtonStates NotConnected{
    {Button::Stop, false}, {Button::UpgradeFirmware, false}, {Button::RestoreComm, false},
    {Button::Test, false}, {Button::USBRefresh, true},       {Button::Close, false}};
