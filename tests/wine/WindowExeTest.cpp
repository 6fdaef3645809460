// The window programs of the Windows build under Wine, run as their operator runs them: started
// from their own folder, read and clicked from outside through the window probe, their message
// boxes and file dialog answered, ended by closing the window. The demo works in real time.
#include "support/HexFiles.h"
#include "support/ServedTracer.h"
#include "support/TempFolder.h"
#include "wine/RemoteWindows.h"
#include "wine/WineProgram.h"

#include "window/ControlTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Long enough for a Wine session's first start and for an operation in real time (a test run of
// the simulated tracer takes about 20 s, the upload of a small image about as long).
constexpr double kPatience = 120.0;
// For what follows a click at once.
constexpr double kSoon = 20.0;

const std::string kOperator = "Halvorn  -  VANTO Tracer Firmware Upgrade Utility";
const std::string kCradle = "Virtual cradle";

// A window program of the Windows build, copied into a folder of its own and started there;
// killed at the end if the test left it running.
struct StartedProgram {
    // `interfaceSettings`: the Interface.ini the program finds in its folder (none if empty).
    explicit StartedProgram(const std::string& pathInBuild,
                            const std::string& interfaceSettings = "")
        : exe(Install(folder, pathInBuild, interfaceSettings)),
          program(exe, {}, {folder.path().string()}) {}
    ~StartedProgram() { program.wait(0); }

    TempFolder folder;
    std::string exe;
    WineProgram program;

private:
    static std::string Install(const TempFolder& folder, const std::string& pathInBuild,
                               const std::string& interfaceSettings) {
        if (!interfaceSettings.empty()) folder.write("Interface.ini", interfaceSettings);
        return InstallWindowsProgram(folder, pathInBuild);
    }
};

// The operator window's control of this name in the shared control table: the window creates its
// controls in the table's order, which is also their tab order. Null when the window does not
// list exactly the table's controls.
const RemoteControl* Named(const std::vector<RemoteControl>& listed, const std::string& name) {
    const auto& table = window::Controls();
    if (listed.size() != table.size()) return nullptr;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (name == table[i].name) return &listed[i];
    }
    return nullptr;
}

std::string TextOf(RemoteWindows& screen, const std::string& name) {
    const auto listed = screen.controls(kOperator);
    const RemoteControl* control = Named(listed, name);
    return control ? control->text : "(no " + name + ")";
}

bool HasControlText(const std::vector<RemoteControl>& listed, const std::string& text) {
    return std::any_of(listed.begin(), listed.end(),
                       [&](const RemoteControl& c) { return c.text == text; });
}

// The captions of the operator window's buttons that are shown and enabled.
std::vector<std::string> EnabledButtons(const std::vector<RemoteControl>& listed) {
    std::vector<std::string> captions;
    for (const RemoteControl& c : listed) {
        if (c.className == "Button" && c.visible && c.enabled) captions.push_back(c.text);
    }
    return captions;
}

bool ButtonEnabled(RemoteWindows& screen, const std::string& caption) {
    const auto enabled = EnabledButtons(screen.controls(kOperator));
    return std::find(enabled.begin(), enabled.end(), caption) != enabled.end();
}

// Polls `done` until it holds. A dialog box other than `expectedDialog` ends the wait at once:
// an operation that asks something unexpected will not go on by itself.
testing::AssertionResult WaitUntil(RemoteWindows& screen, const std::string& what, double seconds,
                                   const std::function<bool()>& done,
                                   const std::string& expectedDialog = "") {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    for (;;) {
        if (done()) return testing::AssertionSuccess();
        for (const std::string& dialog : screen.dialogs()) {
            if (dialog != expectedDialog) {
                return testing::AssertionFailure() << "waiting for " << what << ", the box \""
                                                   << dialog << "\" came up:\n"
                                                   << screen.describe();
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return testing::AssertionFailure() << what << " did not come within " << seconds
                                               << " s; the screen shows:\n"
                                               << screen.describe();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

testing::AssertionResult Shows(RemoteWindows& screen, const std::string& name,
                               const std::string& text, double seconds) {
    return WaitUntil(screen, name + " \"" + text + "\"", seconds,
                     [&] { return TextOf(screen, name) == text; });
}

// Waits for the dialog box `title`, checks that it shows `text` and presses `button`.
testing::AssertionResult Answer(RemoteWindows& screen, const std::string& title,
                                const std::string& text, const std::string& button,
                                double seconds) {
    const auto up = WaitUntil(
        screen, "the box \"" + title + "\"", seconds,
        [&] {
            const auto dialogs = screen.dialogs();
            return std::find(dialogs.begin(), dialogs.end(), title) != dialogs.end();
        },
        title);
    if (!up) return up;
    if (!HasControlText(screen.controls(title), text)) {
        return testing::AssertionFailure() << "the box \"" << title << "\" does not read \"" << text
                                           << "\":\n"
                                           << screen.describe();
    }
    const std::string clicked = screen.click(title, button);
    if (clicked != "ok") return testing::AssertionFailure() << button << ": " << clicked;
    if (!screen.waitGone(title, kSoon)) {
        return testing::AssertionFailure() << "the box \"" << title << "\" stays after " << button;
    }
    return testing::AssertionSuccess();
}

// Closes the operator window as the system does (the task bar, the end of the session): the
// program ends with status 0 and leaves no process of its own behind.
void CloseAndExpectEnded(RemoteWindows& screen, StartedProgram& started) {
    ASSERT_EQ(screen.close(kOperator), "ok");
    EXPECT_EQ(started.program.wait(30.0), 0);
    const std::string name = std::filesystem::path(started.exe).filename().string();
    const auto running = screen.processes();
    EXPECT_EQ(std::find(running.begin(), running.end(), name), running.end()) << name;
}

bool HaveADisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}
const char* const kNoDisplay = "the window programs need an X display (scripts/test-windows.sh starts Xvfb)";

TEST(UtilityExe, WithoutACradleReportsNoInterfaceAndItsCauseLeavesRefreshUsbAndExitAndEndsOnClose) {
    ASSERT_TRUE(HaveADisplay()) << kNoDisplay;
    RemoteWindows screen;
    StartedProgram utility("src/win32/tracer-utility.exe");
    ASSERT_TRUE(utility.program.started());

    // The search for the interface at start-up finds none (no driver library on this machine).
    ASSERT_TRUE(Answer(screen, "No USB Interface Found", "No Caldrix USB Devices Detected!", "OK",
                       kPatience));
    ASSERT_TRUE(screen.waitFor(kOperator, kSoon)) << screen.describe();
    // The status says why under the line of no devices, and Exit is there to end the program.
    EXPECT_TRUE(Shows(screen, "txtStatus",
                      "No Caldrix USB Devices Found!\r\nThe driver library FTD2XX.DLL cannot be "
                      "loaded. Install the cradle chip maker's D2XX driver, or set Driver=serial "
                      "in Interface.ini, then click Refresh USB.",
                      kSoon));
    const auto controls = screen.controls(kOperator);
    ASSERT_NE(Named(controls, "txtStatus"), nullptr) << screen.describe();
    EXPECT_EQ(EnabledButtons(controls), (std::vector<std::string>{"Refresh USB", "Exit"}));
    EXPECT_TRUE(screen.dialogs().empty()) << screen.describe();

    const std::string log = utility.folder.read("ErrLog.txt");
    EXPECT_NE(log.find("FTD2XX.DLL cannot be loaded"), std::string::npos) << log;

    CloseAndExpectEnded(screen, utility);
}

TEST(UtilityExe, IdentifiesATracerOnACOMPortChosenInItsSettings) {
    ASSERT_TRUE(HaveADisplay()) << kNoDisplay;
    ServedTracer tracer;
    ASSERT_TRUE(tracer.serve());
    WineComPort com(tracer.port());
    ASSERT_TRUE(com.ok());
    RemoteWindows screen;
    StartedProgram utility("src/win32/tracer-utility.exe",
                           "[Interface]\r\nDriver=serial\r\nPort=" + com.name() +
                               "\r\nDescription=VANTO Bench Cradle\r\n");
    ASSERT_TRUE(utility.program.started());

    ASSERT_TRUE(screen.waitFor(kOperator, kPatience)) << screen.describe();
    ASSERT_TRUE(Shows(screen, "txtStatus", "VANTO Bench Cradle Connected.", kPatience));
    ASSERT_EQ(screen.click(kOperator, "Identify Tracer"), "ok");
    ASSERT_TRUE(Shows(screen, "txtResult", "SUCCESS", kPatience));
    EXPECT_EQ(TextOf(screen, "txtSN"), "VT300123");

    CloseAndExpectEnded(screen, utility);
}

TEST(DemoExe, IdentifiesAndTestsTheTracerOfTheFirstScenario) {
    ASSERT_TRUE(HaveADisplay()) << kNoDisplay;
    RemoteWindows screen;
    StartedProgram demo("src/win32/tracer-demo.exe");
    ASSERT_TRUE(screen.waitFor(kOperator, kPatience)) << screen.describe();
    ASSERT_TRUE(screen.waitFor(kCradle, kSoon)) << screen.describe();

    ASSERT_EQ(screen.click(kOperator, "Identify Tracer"), "ok");
    ASSERT_TRUE(Shows(screen, "txtResult", "SUCCESS", kPatience));
    EXPECT_EQ(TextOf(screen, "txtSN"), "VT300123");
    ASSERT_TRUE(WaitUntil(screen, "Test Tracer enabled", kSoon,
                          [&] { return ButtonEnabled(screen, "Test Tracer"); }));

    ASSERT_EQ(screen.click(kOperator, "Test Tracer"), "ok");
    ASSERT_TRUE(Shows(screen, "txtResult", "PASS", kPatience));
    EXPECT_EQ(TextOf(screen, "txtSN"), "VT300123 Results:");

    CloseAndExpectEnded(screen, demo);
}

TEST(DemoExe, UpgradesATracerPutInTheCradleWithAFileMadeByObjcopy) {
    if (!hexfiles::ToolAvailable("objcopy")) GTEST_SKIP() << "objcopy is not installed";
    ASSERT_TRUE(HaveADisplay()) << kNoDisplay;
    // The tool's records of a small image (9 blocks to upload in real time at 14,400 baud),
    // lengthened with blank lines to the least length of a firmware file.
    TempFolder files;
    const auto made = hexfiles::WithObjcopy(files, "firmware.hex", hexfiles::RandomImage(512, 3),
                                            0x8000);
    ASSERT_FALSE(made.empty());
    const auto file = files.write("firmware.hex", hexfiles::PadTo(files.read("firmware.hex"), 25000));

    RemoteWindows screen;
    StartedProgram demo("src/win32/tracer-demo.exe");
    ASSERT_TRUE(screen.waitFor(kOperator, kPatience)) << screen.describe();
    ASSERT_TRUE(screen.waitFor(kCradle, kSoon)) << screen.describe();

    ASSERT_EQ(screen.select(kCradle, "needs-upgrade"), "ok");
    ASSERT_EQ(screen.click(kCradle, "Put in cradle"), "ok");
    ASSERT_TRUE(WaitUntil(screen, "the tracer in the cradle", kSoon, [&] {
        return HasControlText(screen.controls(kCradle),
                              "In the cradle: needs-upgrade.  [plugged in]");
    }));

    ASSERT_EQ(screen.click(kOperator, "Identify Tracer"), "ok");
    ASSERT_TRUE(Shows(screen, "txtResult", "SUCCESS", kPatience));
    EXPECT_EQ(TextOf(screen, "txtSN"), "VT500456");
    ASSERT_TRUE(WaitUntil(screen, "Upgrade Firmware enabled", kSoon,
                          [&] { return ButtonEnabled(screen, "Upgrade Firmware"); }));

    ASSERT_EQ(screen.click(kOperator, "Upgrade Firmware"), "ok");
    ASSERT_TRUE(WaitUntil(
        screen, "the file dialog", kSoon,
        [&] { return HasControlText(screen.controls("Open"), "VANTO Firmware (*.hex*)"); },
        "Open"));
    ASSERT_EQ(screen.openFile("Open", WindowsPath(file)), "ok");
    ASSERT_TRUE(screen.waitGone("Open", kSoon)) << screen.describe();

    ASSERT_TRUE(Answer(screen, "New Firmware Load Completed",
                       "New Firmware Re-boot Command Acknowledged.  Firmware Load Completed "
                       "Successfully.",
                       "OK", kPatience));
    // The test run that follows the load.
    ASSERT_TRUE(Shows(screen, "txtResult", "PASS", kPatience));
    // The new firmware runs: the tracer's revision has moved on from R.
    EXPECT_NE(TextOf(screen, "txtStatus").find("Firmware Revision: S"), std::string::npos)
        << screen.describe();
    EXPECT_FALSE(ButtonEnabled(screen, "Upgrade Firmware"));

    CloseAndExpectEnded(screen, demo);
}

}  // namespace
