#pragma once

// The window thread's message handling, shared by the program's main loop and the waits of the
// operations, so that a click, a repaint or a timer tick is handled the same in both.

// Handles every message waiting now. Keyboard messages go through the dialog navigation of
// their top-level window (Tab, Shift+Tab, Space on a button). False once the program is asked
// to end (WM_QUIT); the request is posted again so that the main loop sees it too.
bool DispatchPendingMessages();

// Handles messages for `maxSeconds`, sleeping in between without spinning. Once the program
// is asked to end, the rest of the wait passes without messages.
void RunMessagesFor(double maxSeconds);

// The main loop: handles messages until WM_QUIT; returns its exit code.
int RunMessageLoop();
