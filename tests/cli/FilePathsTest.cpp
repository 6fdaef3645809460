// What "tracer-cli --paths" prints for a portable and an installed copy.

#include "cli/FilePaths.h"
#include "platform/FileLocations.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::string Printed(const FileLocations& files) {
    std::ostringstream out;
    PrintFileLocations(out, files);
    return out.str();
}
}  // namespace

TEST(FilePaths, PortableCopyNamesItsOwnFolderForEveryFile) {
    TempFolder folder;
    const std::string p = folder.path().string();
    const auto in = [&folder](const char* name) { return (folder.path() / name).string(); };
    std::ofstream(folder.path() / "Battery.ini") << "";
    // What the window remembers is the user's own, for a portable copy as well.
    const FileLocations files = ProgramFileLocations(folder.path());
    const std::string remembered =
        files.userConfig.empty()
            ? "Upgrade.ini: not written (no home folder)\n"
            : "Upgrade.ini: written to " + (files.userConfig / "Upgrade.ini").string() +
                  " (the window's folder of the last firmware file)\n";
    EXPECT_EQ(Printed(files),
              "Program: " + p + " (portable: every file in this folder)\n"
              "Interface.ini: read from " + in("Interface.ini") + " (not there: the defaults apply)\n"
              "Battery.ini: read from " + in("Battery.ini") + " (found: " + in("Battery.ini") + ")\n"
              "ErrLog.txt: written to " + in("ErrLog.txt") + "\n"
              "ServiceRecord.csv: written to " + in("ServiceRecord.csv") + "\n"
              "ServiceRecord-simulated.csv: written to " + in("ServiceRecord-simulated.csv") + "\n" +
                  remembered);
}

#ifndef _WIN32
TEST(FilePaths, InstalledCopyNamesTheUsersAndTheSystemsFolders) {
    TempFolder root;
    const fs::path bin = root.path() / "usr/bin";
    const fs::path etc = root.path() / "etc/tracer-utility";
    fs::create_directories(bin);
    fs::create_directories(etc);
    std::ofstream(etc / "Interface.ini") << "[Interface]\n";

    FileLocationFacts facts;
    facts.programFolder = bin;
    facts.installFolder = bin;
    facts.systemConfig = root.path() / "etc";
    facts.name = "tracer-utility";
    facts.environment = [](const char* variable) -> std::optional<std::string> {
        if (std::string(variable) == "HOME") return std::string("/home/ann");
        return std::nullopt;
    };
    const std::string e = etc.string();
    EXPECT_EQ(Printed(WorkOutFileLocations(facts)),
              "Program: " + bin.string() + " (installed)\n"
              "Interface.ini: read from /home/ann/.config/tracer-utility/Interface.ini, else " + e +
                  "/Interface.ini (found: " + e + "/Interface.ini)\n"
              "Battery.ini: read from /home/ann/.config/tracer-utility/Battery.ini, else " + e +
                  "/Battery.ini (not there: the defaults apply)\n"
              "ErrLog.txt: written to /home/ann/.local/share/tracer-utility/ErrLog.txt\n"
              "ServiceRecord.csv: written to "
              "/home/ann/.local/share/tracer-utility/ServiceRecord.csv\n"
              "ServiceRecord-simulated.csv: written to "
              "/home/ann/.local/share/tracer-utility/ServiceRecord-simulated.csv\n"
              "Upgrade.ini: written to /home/ann/.config/tracer-utility/Upgrade.ini (the window's "
              "folder of the last firmware file)\n");

    // Without any home the log has nowhere to go.
    facts.environment = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    const std::string printed = Printed(WorkOutFileLocations(facts));
    EXPECT_NE(printed.find("Interface.ini: read from " + e + "/Interface.ini (found"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("ErrLog.txt: not written (no home folder)\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("ServiceRecord.csv: not written (no home folder)\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Upgrade.ini: not written (no home folder)\n"), std::string::npos)
        << printed;
}
#endif
