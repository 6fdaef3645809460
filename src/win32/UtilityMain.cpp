// The utility on the real interface cradle, as a native Windows program.

#include "base/ErrorLog.h"
#include "control/FrontEndListeners.h"
#include "control/StationFoldersFor.h"
#include "link/backends/DriverFactory.h"
#include "platform/FileLocations.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemLocalTime.h"
#include "win32/MessagePump.h"
#include "win32/ProgramStart.h"
#include "win32/Win32Clock.h"
#include "win32/Win32TracerWindow.h"

#include <windows.h>

// The program takes no command-line arguments.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
    PrepareWindowProgram();

    Win32Clock clock;
    SystemLocalTime localTime;
    const FileLocations files = ProgramFileLocations(ProgramFolder());

    ErrorLog log(files.data, localTime);
    // Without command-line options nothing can stop the driver from being built.
    const InterfaceDriver installed =
        ReadInterfaceDriver(files.settingsFolder(kInterfaceSettingsFileName), log);

    Win32TracerWindow window(clock, localTime, *installed.driver, StationFoldersFor(files),
                             installed.settings.productIdBase, installed.settings.pacing);
    FrontEndListeners listeners(window.controller(), FrontEndListeners::Tracer::Real,
                                installed.settings.recordsDatabase);
    listeners.rememberHexFolder(files.userConfig);
    window.load();
    window.show(show);
    return RunMessageLoop();
}
