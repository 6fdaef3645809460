// tracer-cli.exe under Wine on a COM port that Wine maps to a pseudo-terminal, whose far end is
// the simulated cradle and tracer served in real time.
#include "support/PtyRig.h"
#include "support/TempFolder.h"
#include "wine/WineProgram.h"

#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/VirtualClock.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A copy of the program in a folder of its own: its settings and its error log live there.
std::string InstallCli(const TempFolder& folder) {
    const std::filesystem::path exe = folder.path() / "tracer-cli.exe";
    std::filesystem::copy_file(WindowsProgram("src/cli/tracer-cli.exe"), exe);
    return exe.string();
}

TEST(CliComPort, IdentifyOnACOMPortPrintsTheIdentifyTexts) {
    VirtualClock idle;
    ClockLocalTime localTime(idle, OleDate::fromParts({2026, 6, 15, 10, 0, 0}));
    SimCradle cradle(idle);
    ASSERT_TRUE(LoadScenario(cradle, "healthy", localTime.now()));
    PtyCradleRig rig(cradle.stream());
    ASSERT_TRUE(rig.ok());
    WineComPort com(rig.port());
    ASSERT_TRUE(com.ok());

    TempFolder folder;
    WineProgram cli(InstallCli(folder),
                    {"--port", com.name(), "--description", "VANTO Bench Cradle", "identify"},
                    folder.path().string());
    ASSERT_TRUE(cli.started());
    const std::string text = cli.readAll(120.0);
    EXPECT_EQ(cli.wait(10.0), 0) << text;
    EXPECT_NE(text.find("VANTO Bench Cradle Connected.\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Tracer Identified.\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Tracer: VT300123\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Result: SUCCESS\r\n"), std::string::npos) << text;
}

TEST(CliComPort, APortNoOneMapsMeansNoInterface) {
    TempFolder folder;
    WineProgram cli(InstallCli(folder), {"--port", "COM19", "--no", "identify"},
                    folder.path().string());
    const std::string text = cli.readAll(120.0);
    EXPECT_EQ(cli.wait(10.0), 3) << text;
}

}  // namespace
