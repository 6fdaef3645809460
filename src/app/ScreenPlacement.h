#pragma once

class QWidget;

// Opens the program's windows inside the available area of the screen they are on (the primary
// screen before they are shown), at whatever scale (window/WindowPlacement).

// Centres the window.
void CentreOnScreen(QWidget& window);

// Places the demo's cradle window beside the main window, both centred together, where both fit
// across the screen; else the main window centred and the cradle window over it. The cradle
// window is made no taller than the area.
void PlaceBeside(QWidget& main, QWidget& companion);
