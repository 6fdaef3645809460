// The utility on the real interface cradle.

#include "app/QtClock.h"
#include "app/TracerWindow.h"
#include "base/ErrorLog.h"
#include "base/LocalTime.h"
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
    const std::filesystem::path folder = ProgramFolder();

    ErrorLog log(folder, localTime);
    const InterfaceSettings settings = ReadInterfaceSettings(folder, log);
    const std::unique_ptr<FtdiDriver> driver = CreateDriver(settings, log);

    TracerWindow window(clock, localTime, *driver, folder, settings.productIdBase);
    window.station().transactions.setPacing(settings.pacing);
    window.load();
    window.show();
    return app.exec();
}
