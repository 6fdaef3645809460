#pragma once

#include <QFont>

// The font of the window's controls: "MS Sans Serif" at 9.75 points where that font exists,
// otherwise the platform's sans-serif at the same size.
QFont WindowFont();
