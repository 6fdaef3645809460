#include "cli/CliMain.h"
#include "link/backends/qt/SerialPortDriver.h"
#include "support/PtyRig.h"
#include "support/ServedTracer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The command line on a real serial port: a pseudo-terminal whose far end is the simulated
// cradle and tracer, served in real time.
TEST(CliPort, IdentifyOverAPseudoTerminalPrintsTheIdentifyTexts) {
    ServedTracer tracer;
    ASSERT_TRUE(tracer.serve());
    PtyCradleRig& rig = tracer.rig();

    TempFolder folder;
    std::ostringstream out, err;
    std::istringstream in;
    int status = CliMain({"--port", rig.port(), "--description", "VANTO Bench Cradle", "identify"},
                         out, err, in, folder.path());

    EXPECT_EQ(status, 0) << out.str() << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("VANTO Bench Cradle Connected.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Tracer Identified.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Tracer: VT300123\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Result: SUCCESS\n"), std::string::npos) << text;
}

// A second program on the same cradle, here reaching it through a link of another name, is
// told that the interface is in use and ends with its own status, in text and in JSON.
TEST(CliPort, AnInterfaceHeldByAnotherProgramEndsWithStatusFour) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPortDriver firstProgram(pty.slavePath());
    std::uint32_t count = 0;
    ASSERT_EQ(firstProgram.FT_ListDevicesCount(count), ft::OK);
    FT_HANDLE held = nullptr;
    ASSERT_EQ(firstProgram.FT_Open(0, held), ft::OK);

    TempFolder folder;
    const std::string link = (folder.path() / "cradle").string();
    std::filesystem::create_symlink(pty.slavePath(), link);
    for (bool json : {false, true}) {
        std::vector<std::string> args{"--port", link, "--no", "identify"};
        if (json) args.insert(args.begin(), "--json");
        std::ostringstream out, err;
        std::istringstream in;
        const int status = CliMain(args, out, err, in, folder.path());
        EXPECT_EQ(status, 4) << out.str();
        const std::string text = out.str();
        // The cause stands under the line of no devices.
        const std::size_t found = text.find("No Caldrix USB Devices Found!");
        const std::size_t cause = text.find("The USB interface is in use by another program.");
        EXPECT_NE(cause, std::string::npos) << text;
        EXPECT_LT(found, cause) << text;
        if (json) {
            EXPECT_NE(text.find("{\"event\":\"end\",\"exit\":4}"), std::string::npos) << text;
        }
    }
}

TEST(CliPort, PacingFromTheSettingsFileReachesTheLink) {
    ServedTracer tracer;
    tracer.cradle().garbleAnswers(1);  // the first header read fails; Identify tries once more
    ASSERT_TRUE(tracer.serve());
    PtyCradleRig& rig = tracer.rig();

    TempFolder folder;
    folder.write("Interface.ini", "[Interface]\nPacing=fast\n");
    std::ostringstream out, err;
    std::istringstream in;
    int status = CliMain({"--port", rig.port(), "identify"}, out, err, in, folder.path());

    EXPECT_EQ(status, 0) << out.str() << err.str();
    const std::string log = folder.read("ErrLog.txt");
    EXPECT_NE(log.find("Fast pacing: exchange failed with status 3"), std::string::npos) << log;
}

TEST(CliPort, APortThatCannotBeOpenedMeansNoInterface) {
    TempFolder folder;
    std::ostringstream out, err;
    std::istringstream in;
    int status = CliMain({"--port", (folder.path() / "no-such-port").string(), "--no", "identify"},
                         out, err, in, folder.path());
    EXPECT_EQ(status, 3) << out.str();
}

}  // namespace
