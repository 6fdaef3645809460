#pragma once

#include "base/Panel.h"

#include <functional>
#include <map>

// The six visible buttons' enabled states, and the two resting states of the window.
using ButtonStates = std::map<Button, bool>;

inline ButtonStates ReadButtonStates(const std::function<bool(Button)>& isEnabled) {
    ButtonStates states;
    for (Button b : {Button::IdentifyTracer, Button::UpgradeFirmware, Button::RestoreComm,
                     Button::TestTracer, Button::RefreshUSB, Button::Exit}) {
        states[b] = isEnabled(b);
    }
    return states;
}

// Connected and idle: Exit, Test Tracer and Identify Tracer.
inline const ButtonStates kConnectedIdle{
    {Button::IdentifyTracer, true}, {Button::UpgradeFirmware, false}, {Button::RestoreComm, false},
    {Button::TestTracer, true},     {Button::RefreshUSB, false},      {Button::Exit, true}};
// Not connected: Refresh USB, and Exit (the window has no close box of its own).
inline const ButtonStates kNotConnected{
    {Button::IdentifyTracer, false}, {Button::UpgradeFirmware, false}, {Button::RestoreComm, false},
    {Button::TestTracer, false},     {Button::RefreshUSB, true},       {Button::Exit, true}};
