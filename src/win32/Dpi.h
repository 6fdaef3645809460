#pragma once

#include <windows.h>

// The screen's dots per inch as the window sees them. The program is per-monitor aware: each
// window is laid out at the DPI of its monitor and again when it moves to another one. The calls
// that tell are looked up at run time; a system without them has one DPI for every window.
namespace dpi {

constexpr int Standard = 96;

// Makes the process per-monitor aware where the manifest did not already.
void BecomeAware();
// The DPI a window is shown at.
int ForWindow(HWND window);
// Pixels for a length in twips (1440 per inch) at `dpi`.
int FromTwips(int twips, int dpi);
// A font height in pixels for a size in points at `dpi` (negative: the character height).
int FontHeight(double points, int dpi);
// The outer size of a window of `style` whose inside is `clientWidth` x `clientHeight` at `dpi`.
SIZE OuterSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi);

}  // namespace dpi
