// The utility on the real interface cradle.

#include "app/QtClock.h"
#include "app/TracerWindow.h"
#include "base/ErrorLog.h"
#include "base/LocalTime.h"
#include "control/FrontEndListeners.h"
#include "control/StationFoldersFor.h"
#include "platform/FileLocations.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemLocalTime.h"
#include "link/backends/DriverFactory.h"
#include "link/backends/InterfaceSettings.h"
#include "tracer/Station.h"

#include <QApplication>

#include <memory>

int main() {
    // The program takes no command-line arguments: Qt sees only the program's name.
    static char name[] = "tracer-utility";
    static char* qtArgv[] = {name, nullptr};
    static int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);

    QtClock clock;
    SystemLocalTime localTime;
    const FileLocations files = ProgramFileLocations(ProgramFolder());

    ErrorLog log(files.data, localTime);
    const InterfaceSettings settings =
        ReadInterfaceSettings(files.settingsFolder(InterfaceSettingsFileName), log);
    const std::unique_ptr<FtdiDriver> driver = CreateDriver(settings, log);

    TracerWindow window(clock, localTime, *driver, StationFoldersFor(files),
                        settings.productIdBase);
    FrontEndListeners listeners(window.controller());
    listeners.rememberHexFolder(files.userConfig);
    window.station().transactions.setPacing(settings.pacing);
    window.load();
    window.show();
    return app.exec();
}
