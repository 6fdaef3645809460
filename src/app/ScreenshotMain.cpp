// Renders the window offscreen into a PNG file: the window after start-up on the simulated
// cradle with a healthy tracer, identified when Identify Tracer is connected.
// Usage: tracer-screenshot [output.png]   (default docs/window.png)

#include "app/QtPanel.h"
#include "app/TracerWindow.h"
#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/VirtualClock.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : "docs/window.png";
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot create a temporary program folder\n");
        return 1;
    }
    VirtualClock clock;
    ClockLocalTime localTime(clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0}));
    SimCradle cradle(clock);
    LoadScenario(cradle, "healthy", localTime.now());

    TracerWindow window(clock, localTime, cradle,
                        std::filesystem::path(folder.path().toStdString()));
    window.panel().setMessageAnswerer([](const QtPanel::MessageRequest&) { return MsgAnswer::No; });
    window.panel().driveTimerBy(clock);
    window.load();
    window.show();
    // Active, as on the desktop: the focus ring shows around the focused button.
    QApplication::setActiveWindow(&window);
    window.button(Button::IdentifyTracer)->click();

    if (!window.grab().save(output, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", output.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", output.toLocal8Bit().constData());
    return 0;
}
