// The utility's window on the simulated cradle, in real time, with the "Virtual cradle" window
// beside it to change the tracer, unplug the interface and arm faults.

#include "control/FrontEndListeners.h"
#include "control/StationFoldersFor.h"
#include "platform/FileLocations.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemLocalTime.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "win32/MessagePump.h"
#include "win32/ProgramStart.h"
#include "win32/ScreenArea.h"
#include "win32/Win32Clock.h"
#include "win32/Win32CradleWindow.h"
#include "win32/Win32TracerWindow.h"
#include "window/CradleControls.h"

#include <windows.h>

namespace {
// Between the utility's window and the cradle window, at 96 DPI.
constexpr int kGapToCradleWindow = 16;
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
    PrepareWindowProgram();

    Win32Clock clock;
    SystemLocalTime localTime;
    SimCradle cradle(clock);
    LoadScenario(cradle, cradle::kFirstScenario, localTime.now());

    const FileLocations files = ProgramFileLocations(ProgramFolder());
    Win32TracerWindow window(clock, localTime, cradle, StationFoldersFor(files));
    FrontEndListeners listeners(window.controller(), FrontEndListeners::Tracer::Simulated);
    listeners.rememberHexFolder(files.userConfig);

    // Closing the utility's window ends the demo; the cradle window alone does not keep it alive.
    // Both open inside the monitor's work area: side by side where they fit, else the cradle
    // window over the utility's.
    Win32CradleWindow cradleWindow(cradle, localTime);
    const placement::Pair pair = placement::Beside(
        OuterSizeOf(window.handle()), OuterSizeOf(cradleWindow.handle()),
        WorkArea(window.handle()), ::MulDiv(kGapToCradleWindow, window.dpi(), 96));
    MoveTo(window.handle(), pair.main);
    cradleWindow.showAt(pair.companion.left, pair.companion.top, pair.companion.height);

    window.load();
    window.show(show);
    return RunMessageLoop();
}
