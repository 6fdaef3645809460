// tracer-cli.exe under Wine as a Windows user runs it: on a COM port that Wine maps to a
// pseudo-terminal whose far end is the simulated cradle and tracer (served in real time), on the
// simulated tracer, on a console, with a file in a folder named in other letters, and stopped
// with Ctrl-C.
#include "support/HexFiles.h"
#include "support/PtyRig.h"
#include "support/ServedTracer.h"
#include "support/TempFolder.h"
#include "wine/WineProgram.h"


#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

// Long enough for a Wine session's first start and for an operation in real time.
constexpr double kPatience = 120.0;

std::string InstallCli(const TempFolder& folder) {
    return InstallWindowsProgram(folder, "src/cli/tracer-cli.exe");
}

// What a terminal shows of Wine's console output: its control sequences dropped, cursor moves to
// the right (Wine's way of writing spaces) turned into spaces.
std::string ScreenText(const std::string& output) {
    static const std::regex forward("\x1b\\[([0-9]*)C");
    static const std::regex control("\x1b\\[[0-9;?]*[A-Za-z]");
    std::string text;
    std::string rest = output;
    std::smatch move;
    while (std::regex_search(rest, move, forward)) {
        text += move.prefix().str();
        text += std::string(move[1].length() > 0 ? std::stoul(move[1].str()) : 1, ' ');
        rest = move.suffix().str();
    }
    return std::regex_replace(text + rest, control, "");
}

TEST(CliExe, IdentifyOnACOMPortPrintsTheIdentifyTexts) {
    ServedTracer tracer;
    ASSERT_TRUE(tracer.serve());
    PtyCradleRig& rig = tracer.rig();
    WineComPort com(rig.port());
    ASSERT_TRUE(com.ok());

    TempFolder folder;
    WineProgram cli(InstallCli(folder),
                    {"--port", com.name(), "--description", "VANTO Bench Cradle", "identify"},
                    {folder.path().string()});
    ASSERT_TRUE(cli.started());
    const std::string text = cli.readAll(kPatience);
    EXPECT_EQ(cli.wait(10.0), 0) << text;
    EXPECT_NE(text.find("VANTO Bench Cradle Connected.\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Tracer Identified.\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Tracer: VT300123\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Result: SUCCESS\r\n"), std::string::npos) << text;
}

// A named port that gives no interface: below the status line that no interface was found, the
// port's cause, whether --port or Port= named it, said once.
TEST(CliExe, APortNoOneMapsMeansNoInterfaceAndIsNamed) {
    TempFolder folder;
    const std::string program = InstallCli(folder);
    {
        WineProgram cli(program, {"--port", "COM19", "--no", "identify"}, {folder.path().string()});
        const std::string text = ScreenText(cli.readAll(kPatience));
        EXPECT_EQ(cli.wait(10.0), 3) << text;
        // Said once, by the status under its line (with what to do).
        EXPECT_NE(text.find("No Caldrix USB Devices Found!\r\nThe port COM19 does not exist."),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("does not exist."), text.rfind("does not exist.")) << text;
    }
    {
        folder.write("Interface.ini", "[Interface]\r\nDriver=serial\r\nPort=C:\\windows\\win.ini\r\n");
        WineProgram cli(program, {"--no", "identify"}, {folder.path().string()});
        const std::string text = ScreenText(cli.readAll(kPatience));
        EXPECT_EQ(cli.wait(10.0), 3) << text;
        EXPECT_NE(text.find("The port C:\\windows\\win.ini is not a serial port.\r\n"),
                  std::string::npos)
            << text;
    }
}

TEST(CliExe, TheVendorLibraryIsLoadedWhenTheProgramRunsFromTheProgramsFolder) {
    // Without the library no interface is found and the program's log says why; with the
    // stand-in beside the program (it lists no cradle) the library loads and the search finds
    // nothing. The program is started from another folder.
    TempFolder elsewhere;
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "FTD2XX.DLL beside the program" : "no FTD2XX.DLL");
        TempFolder folder;
        const std::string exe = InstallCli(folder);
        if (present) {
            std::filesystem::copy_file(
                WindowsProgram("tests/backends/libd2xx_standin_complete.dll"),
                folder.path() / "FTD2XX.DLL");
        }
        WineProgram cli(exe, {"--no", "identify"}, {elsewhere.path().string()});
        const std::string text = cli.readAll(kPatience);
        EXPECT_EQ(cli.wait(10.0), 3) << text;
        const std::string log = folder.read("ErrLog.txt");
        EXPECT_FALSE(log.empty());  // the battery settings' absence is noted in any case
        EXPECT_EQ(log.find("FTD2XX.DLL cannot be loaded") != std::string::npos, !present) << log;
        EXPECT_FALSE(elsewhere.exists("ErrLog.txt"));
    }
}

TEST(CliExe, SimulatedTestPassesAndItsReadingsPrintInUtf8OnTheConsole) {
    TempFolder folder;
    WineProgram cli(InstallCli(folder), {"--simulate", "humidity", "--virtual-time", "test"},
                    {folder.path().string(), true});
    ASSERT_TRUE(cli.started());
    const std::string text = ScreenText(cli.readAll(kPatience));
    const int status = cli.wait(10.0);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("Result: PASS"), std::string::npos) << text;
    EXPECT_NE(text.find("22.00\xC2\xB0" "C"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xC3\x82\xC2\xB0"), std::string::npos) << text;  // "Â°": taken as a code page
}

TEST(CliExe, UpgradeOpensAFileInAFolderNamedInOtherLetters) {
    TempFolder folder;
    const std::string tests = "Pr\xC3\xBC" "fung";  // "Prüfung"
    std::filesystem::create_directory(folder.path() / tests);
    const std::filesystem::path file = folder.write(
        tests + "/firmware.hex",
        hexfiles::DataRecords(hexfiles::RandomImage(25600, 7), 0x8000) + hexfiles::EndRecord());
    WineProgram cli(InstallCli(folder),
                    {"--simulate", "needs-upgrade", "--virtual-time", "upgrade", WindowsPath(file)},
                    {folder.path().string()});
    const std::string text = cli.readAll(kPatience);
    EXPECT_EQ(cli.wait(10.0), 0) << text;
    EXPECT_NE(text.find("New Firmware Load Completed Sucessfully!"), std::string::npos) << text;
}

TEST(CliExe, CtrlCClosesThePortAndEndsWith130) {
    TempFolder folder;
    // In real time the tracer logs for a while: long enough to be interrupted.
    WineProgram cli(InstallCli(folder), {"--simulate", "humidity", "test"},
                    {folder.path().string()});
    ASSERT_TRUE(cli.waitFor("Acquiring Data...", kPatience));
    cli.interrupt();
    EXPECT_EQ(cli.wait(30.0), 130);
    EXPECT_NE(cli.readAll(1.0).find("Operation interrupted; the port is closed."),
              std::string::npos);
}

}  // namespace
