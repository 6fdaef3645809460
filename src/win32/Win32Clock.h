#pragma once

#include "base/SteadyClock.h"
#include "win32/MessagePump.h"

// The real clock of the Win32 window: monotonic time, and waits that handle the window's
// messages while they last.
class Win32Clock : public SteadyClock {
public:
    Win32Clock() { setPumpHook(&RunMessagesFor); }
};
