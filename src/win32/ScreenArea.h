#pragma once

#include "window/WindowPlacement.h"

#include <windows.h>

// What the placement of the windows measures on the Win32 API, in the screen's pixels.

// The work area (the screen without its task bar) of the monitor the window is on, or of the
// primary monitor.
placement::Rect WorkArea(HWND window);
// The window's outer size, frame and caption included.
placement::Size OuterSizeOf(HWND window);
// Moves the window's outer corner to the rectangle's, keeping its size.
void MoveTo(HWND window, const placement::Rect& place);
