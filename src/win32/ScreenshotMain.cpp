// Renders the window into a picture for the manual: the window after start-up on the simulated
// cradle with a healthy tracer, identified. The window is shown on the screen and copied from
// it, caption and border included, into a 24-bit BMP file.
// Usage: tracer-win32-screenshot [output.bmp]   (default window.bmp)

#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/VirtualClock.h"
#include "control/Controller.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "win32/MessagePump.h"
#include "win32/ProgramStart.h"
#include "win32/Win32Panel.h"
#include "win32/WindowPicture.h"
#include "win32/Win32TracerWindow.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <windows.h>

int main(int argc, char** argv) {
    PrepareWindowProgram();
    const std::string output = argc > 1 ? argv[1] : "window.bmp";

    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path(error) / "tracer-win32-screenshot";
    std::filesystem::create_directories(folder, error);

    VirtualClock clock;
    ClockLocalTime localTime(clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0}));
    SimCradle cradle(clock);
    LoadScenario(cradle, "healthy", localTime.now());

    Win32TracerWindow window(clock, localTime, cradle, folder);
    window.setQuitOnClose(false);
    window.panel().setMessageAnswerer([](const Win32Panel::MessageRequest&) { return MsgAnswer::No; });
    window.panel().setEndHandler([] {});
    window.panel().driveTimerBy(clock);
    window.load();
    window.show(SW_SHOWNORMAL);
    window.controller().click(Button::IdentifyTracer);
    ::SetForegroundWindow(window.handle());
    // Let the window and its controls draw on the screen.
    RunMessagesFor(0.5);

    if (!SaveWindowPicture(window.handle(), output)) {
        std::fprintf(stderr, "cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s\n", output.c_str());
    return 0;
}
