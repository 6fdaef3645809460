#pragma once

#include <string>

#include <windows.h>

// Copies what the screen shows of a window (caption and border included) into a 24-bit BMP file.
bool SaveWindowPicture(HWND window, const std::string& path);
