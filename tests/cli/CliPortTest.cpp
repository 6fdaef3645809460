#include "cli/CliMain.h"
#include "link/backends/qt/SerialPortDriver.h"
#include "support/Occurrences.h"
#include "support/PtyRig.h"
#include "support/ServedTracer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// A named port that gives no interface: the status line that no interface was found, then the
// port's own cause, whether --port or Port= named it.
TEST(CliPort, ANamedPortThatIsNoSerialPortIsNamedWithItsCause) {
    TempFolder folder;
    const std::string missing = (folder.path() / "no-such-port").string();
    const std::string file = folder.write("plain-file", "x").string();
    struct Case {
        std::string port;
        bool fromSettings;
        std::string says;
    };
    for (const Case& c : {Case{missing, false, "The port " + missing + " does not exist."},
                          Case{missing, true, "The port " + missing + " does not exist."},
                          Case{file, false, "The port " + file + " is not a serial port."},
                          Case{"/dev/null", true, "The port /dev/null is not a serial port."}}) {
        for (bool json : {false, true}) {
            std::vector<std::string> args{"--no", "identify"};
            if (c.fromSettings) {
                folder.write("Interface.ini", "[Interface]\nPort=" + c.port + "\n");
            } else {
                std::filesystem::remove(folder.path() / "Interface.ini");
                args.insert(args.begin(), {"--port", c.port});
            }
            if (json) args.push_back("--json");
            std::ostringstream out, err;
            std::istringstream in;
            const int status = CliMain(args, out, err, in, folder.path());
            EXPECT_EQ(status, 3) << out.str();
            const std::string text = out.str();
            // Said once: by the status under its line, or by a line of its own after it.
            EXPECT_EQ(Occurrences(text, c.says), 1) << text;
            const std::string after = json ? "No Caldrix USB Devices Found!\\r\\n" + c.says
                                           : "No Caldrix USB Devices Found!\n" + c.says;
            if (json && text.find(after) == std::string::npos) {
                EXPECT_NE(text.find("{\"event\":\"port\",\"text\":" +
                                    nlohmann::json(c.says).dump() + "}\n"),
                          std::string::npos)
                    << text;
            } else {
                EXPECT_NE(text.find(after), std::string::npos) << text;
            }
        }
    }
}

}  // namespace
