#pragma once

// The name of the operator window, as the error log and the window's own object name use it.
inline constexpr char kFormName[] = "frmTestVT4";
