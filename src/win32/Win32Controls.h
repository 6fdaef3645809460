#pragma once

#include "base/Panel.h"

#include <map>

#include <windows.h>

// The controls of the Win32 window that the operations reach through the panel.
struct Win32Controls {
    HWND window = nullptr;
    HWND txtSN = nullptr;
    HWND txtResult = nullptr;
    HWND txtStatus = nullptr;
    HWND progress = nullptr;
    std::map<Button, HWND> buttons;
};
