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

#include <QApplication>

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
    // Without command-line options nothing can stop the driver from being built.
    const InterfaceDriver installed =
        ReadInterfaceDriver(files.settingsFolder(kInterfaceSettingsFileName), log);

    TracerWindow window(clock, localTime, *installed.driver, StationFoldersFor(files),
                        installed.settings.productIdBase, installed.settings.pacing);
    FrontEndListeners listeners(window.controller(), FrontEndListeners::Tracer::Real,
                                installed.settings.recordsDatabase);
    listeners.rememberHexFolder(files.userConfig);
    window.load();
    window.show();
    return app.exec();
}
