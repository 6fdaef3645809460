#pragma once

#include <string>

#include <windows.h>

// What a screen reader is told about the window's controls beyond what the system's own
// accessible objects say: a name of the program's choosing (a text box has no caption of its
// own), the read-only state of a read-only edit box, and a live region that announces its new
// text. The system's accessibility library is loaded when first needed; without it the controls
// keep the system's own objects.

// Names the control for screen readers (answering WM_GETOBJECT for its client object with the
// system's object under that name). The control must be a window of this thread.
void NameForScreenReader(HWND control, const std::string& name);

// Marks the control as a live region whose changes are read out at once.
void MarkLiveRegion(HWND control);

// Tells screen readers that the live region's text changed (after it has).
void AnnounceLiveRegion(HWND control);
