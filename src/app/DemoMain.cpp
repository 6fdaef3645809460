// The utility's window on the simulated cradle, in real time, with the "Virtual cradle" window
// beside it to change the tracer, unplug the interface and arm faults.

#include "app/CradleWindow.h"
#include "app/QtClock.h"
#include "app/ScreenPlacement.h"
#include "app/TracerWindow.h"
#include "base/LocalTime.h"
#include "control/FrontEndListeners.h"
#include "control/StationFoldersFor.h"
#include "platform/FileLocations.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemLocalTime.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "window/CradleControls.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    QtClock clock;
    SystemLocalTime localTime;
    SimCradle cradle(clock);
    LoadScenario(cradle, cradle::kFirstScenario, localTime.now());

    const FileLocations files = ProgramFileLocations(ProgramFolder());
    TracerWindow window(clock, localTime, cradle, StationFoldersFor(files));
    FrontEndListeners listeners(window.controller(), FrontEndListeners::Tracer::Simulated);
    listeners.rememberHexFolder(files.userConfig);
    CradleWindow cradleWindow(cradle, localTime);
    // Closing the utility's window ends the demo; the cradle window alone does not keep it alive.
    cradleWindow.setAttribute(Qt::WA_QuitOnClose, false);
    PlaceBeside(window, cradleWindow);
    cradleWindow.show();

    window.load();
    window.show();
    return app.exec();
}
