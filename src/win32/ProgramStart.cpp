#include "win32/ProgramStart.h"

#include "win32/Dpi.h"

#include <windows.h>

#include <commctrl.h>

void PrepareWindowProgram() {
    dpi::BecomeAware();
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS;
    ::InitCommonControlsEx(&controls);
}
