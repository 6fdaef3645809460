// The utility on the real interface cradle, as a native Windows program.

#include "base/ErrorLog.h"
#include "control/FrontEndListeners.h"
#include "control/StationFoldersFor.h"
#include "link/backends/DriverFactory.h"
#include "link/backends/InterfaceSettings.h"
#include "platform/FileLocations.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemLocalTime.h"
#include "tracer/Station.h"
#include "win32/MessagePump.h"
#include "win32/ProgramStart.h"
#include "win32/Win32Clock.h"
#include "win32/Win32TracerWindow.h"

#include <memory>

#include <windows.h>

// The program takes no command-line arguments.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
    PrepareWindowProgram();

    Win32Clock clock;
    SystemLocalTime localTime;
    const FileLocations files = ProgramFileLocations(ProgramFolder());

    ErrorLog log(files.data, localTime);
    const InterfaceSettings settings =
        ReadInterfaceSettings(files.settingsFolder(InterfaceSettingsFileName), log);
    const std::unique_ptr<FtdiDriver> driver = CreateDriver(settings, log);

    Win32TracerWindow window(clock, localTime, *driver, StationFoldersFor(files),
                             settings.productIdBase);
    FrontEndListeners listeners(window.controller());
    listeners.rememberHexFolder(files.userConfig);
    window.station().transactions.setPacing(settings.pacing);
    window.load();
    window.show(show);
    return RunMessageLoop();
}
