// Where an installed and a portable copy of the programs read their settings and write their
// logs.

#include "platform/FileLocations.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include <map>
#include <string>

namespace fs = std::filesystem;

TEST(FileLocations, TheRunningProgramInItsBuildFolderIsPortable) {
    TempFolder folder;
    const FileLocations l = ProgramFileLocations(folder.path());
    EXPECT_FALSE(l.installed);
    EXPECT_EQ(l.data, folder.path());
    EXPECT_EQ(l.settingsFolder("Battery.ini"), folder.path());
    EXPECT_EQ(l.dialog, folder.path());
}

// The XDG folders and /etc are those of POSIX systems; Windows has its own below.
#ifndef _WIN32

namespace {

// A machine in a temporary folder: an install folder usr/bin, the system's etc, a build folder.
struct Machine {
    Machine() {
        fs::create_directories(installFolder());
        fs::create_directories(root.path() / "etc");
        fs::create_directories(root.path() / "build/src/app");
    }

    fs::path installFolder() const { return root.path() / "usr/bin"; }

    FileLocationFacts facts(const fs::path& programFolder) const {
        FileLocationFacts f;
        f.programFolder = programFolder;
        f.installFolder = installFolder();
        f.systemConfig = root.path() / "etc";
        f.name = "tracer-utility";
        f.environment = [this](const char* variable) -> std::optional<std::string> {
            auto it = environment.find(variable);
            if (it == environment.end()) return std::nullopt;
            return it->second;
        };
        f.accountHome = accountHome;
        return f;
    }

    TempFolder root;
    std::map<std::string, std::string> environment;
    fs::path accountHome;
};

}  // namespace

TEST(FileLocations, InstalledCopyUsesTheUsersFoldersAndTheSystemsSettings) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        const char* accountHome;
        const char* settings;  // "": none
        const char* data;      // "": none
        const char* dialog;    // "": the program's folder
    };
    const char* const ann = "/home/ann";
    const char* const acct = "/home/acct";
    const Case cases[] = {
        {"XDG folders set",
         {{"HOME", ann}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/dat"}}, acct,
         "/cfg/tracer-utility", "/dat/tracer-utility", ann},
        {"XDG folders unset", {{"HOME", ann}}, acct,
         "/home/ann/.config/tracer-utility", "/home/ann/.local/share/tracer-utility", ann},
        {"relative XDG folders are ignored",
         {{"HOME", ann}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "./dat"}}, "",
         "/home/ann/.config/tracer-utility", "/home/ann/.local/share/tracer-utility", ann},
        {"empty XDG folders are ignored",
         {{"HOME", ann}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}}, "",
         "/home/ann/.config/tracer-utility", "/home/ann/.local/share/tracer-utility", ann},
        {"HOME unset: the account's home", {}, acct,
         "/home/acct/.config/tracer-utility", "/home/acct/.local/share/tracer-utility", acct},
        {"HOME relative: the account's home", {{"HOME", "ann"}}, acct,
         "/home/acct/.config/tracer-utility", "/home/acct/.local/share/tracer-utility", acct},
        {"no home at all", {}, "", "", "", ""},
        {"no home, XDG folders set", {{"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/dat"}}, "",
         "/cfg/tracer-utility", "/dat/tracer-utility", ""},
    };
    for (const Case& c : cases) {
        Machine m;
        m.environment = c.environment;
        m.accountHome = c.accountHome;
        const FileLocations l = WorkOutFileLocations(m.facts(m.installFolder()));
        EXPECT_TRUE(l.installed) << c.what;
        EXPECT_EQ(l.userSettings, fs::path(c.settings)) << c.what;
        EXPECT_EQ(l.data, fs::path(c.data)) << c.what;
        EXPECT_EQ(l.systemSettings, m.root.path() / "etc/tracer-utility") << c.what;
        EXPECT_EQ(l.dialog, *c.dialog ? fs::path(c.dialog) : m.installFolder()) << c.what;
    }
}

TEST(FileLocations, OnlyTheInstallFolderItselfMakesAnInstalledCopy) {
    Machine m;
    m.environment = {{"HOME", "/home/ann"}};
    fs::create_directories(m.installFolder() / "sub");
    fs::create_directories(m.root.path() / "usr/binx");
    fs::create_directory_symlink(m.root.path() / "usr/bin", m.root.path() / "bin");

    struct Case {
        fs::path folder;
        bool installed;
    };
    const Case cases[] = {
        {m.installFolder(), true},
        {m.root.path() / "usr/bin/", true},
        {m.root.path() / "usr/lib/../bin", true},
        {m.root.path() / "bin", true},  // a link to the install folder
        {m.installFolder() / "sub", false},
        {m.root.path() / "usr/binx", false},
        {m.root.path() / "usr", false},
        {m.root.path() / "build/src/app", false},
    };
    for (const Case& c : cases) {
        const FileLocations l = WorkOutFileLocations(m.facts(c.folder));
        EXPECT_EQ(l.installed, c.installed) << c.folder;
        if (!c.installed) {
            // A portable copy keeps every file in its own folder, whatever the environment says.
            EXPECT_EQ(l.userSettings, c.folder);
            EXPECT_EQ(l.data, c.folder);
            EXPECT_TRUE(l.systemSettings.empty());
            EXPECT_EQ(l.settingsFolder("Interface.ini"), c.folder);
            EXPECT_EQ(l.dialog, c.folder);
        }
    }
}

TEST(FileLocations, SettingsComeFromTheUserElseFromTheSystem) {
    Machine m;
    const fs::path home = m.root.path() / "home/ann";
    m.environment = {{"HOME", home.string()}};
    const FileLocations l = WorkOutFileLocations(m.facts(m.installFolder()));
    const fs::path user = home / ".config/tracer-utility";
    const fs::path system = m.root.path() / "etc/tracer-utility";

    // Neither there: the user's file, absent, so that the defaults apply.
    EXPECT_EQ(l.settingsFolder("Interface.ini"), user);

    fs::create_directories(system);
    std::ofstream(system / "Interface.ini") << "[Interface]\n";
    std::ofstream(system / "Battery.ini") << "";
    EXPECT_EQ(l.settingsFolder("Interface.ini"), system);

    fs::create_directories(user);
    std::ofstream(user / "Interface.ini") << "[Interface]\n";
    EXPECT_EQ(l.settingsFolder("Interface.ini"), user);
    EXPECT_EQ(l.settingsFolder("Battery.ini"), system);  // each file on its own

    // Something that is not a readable file still hides the system's: its reader says why.
    fs::create_directory(user / "Battery.ini");
    EXPECT_EQ(l.settingsFolder("Battery.ini"), user);
}

// What the window remembers between runs is kept in the user's configuration folder, for a
// portable copy as for an installed one.
TEST(FileLocations, TheUsersConfigurationFolderFollowsTheConfigurationHome) {
    struct Case {
        std::optional<std::string> config, home;
        std::string folder;
    };
    const Case cases[] = {
        {"/srv/conf", "/home/tech", "/srv/conf/tracer-utility"},
        {std::nullopt, "/home/tech", "/home/tech/.config/tracer-utility"},
        {"relative/conf", "/home/tech", "/home/tech/.config/tracer-utility"},  // not absolute
        {std::nullopt, std::nullopt, ""},  // no home at all
    };
    Machine machine;
    for (const Case& c : cases) {
        machine.environment.clear();
        if (c.config) machine.environment["XDG_CONFIG_HOME"] = *c.config;
        if (c.home) machine.environment["HOME"] = *c.home;
        for (const fs::path& program : {machine.installFolder(), machine.root.path() / "build"}) {
            EXPECT_EQ(WorkOutFileLocations(machine.facts(program)).userConfig, fs::path(c.folder))
                << c.config.value_or("(unset)") << " " << program;
        }
    }
}

#endif

#ifdef _WIN32

namespace {

// The Windows facts: the environment as given, the program installed when `marked`.
FileLocationFacts WindowsFacts(const fs::path& programFolder, bool marked,
                               const std::map<std::string, std::string>& environment) {
    FileLocationFacts f;
    f.programFolder = programFolder;
    if (marked) f.installFolder = programFolder;
    f.name = "tracer-utility";
    f.environment = [environment](const char* variable) -> std::optional<std::string> {
        auto it = environment.find(variable);
        if (it == environment.end()) return std::nullopt;
        return it->second;
    };
    return f;
}

const std::map<std::string, std::string> kUserFolders = {
    {"APPDATA", "C:\\Users\\ann\\AppData\\Roaming"},
    {"LOCALAPPDATA", "C:\\Users\\ann\\AppData\\Local"},
    {"PROGRAMDATA", "C:\\ProgramData"},
    {"USERPROFILE", "C:\\Users\\ann"},
};

}  // namespace

TEST(FileLocations, InstalledWindowsCopyUsesTheApplicationDataFolders) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        const char* settings;  // "": none
        const char* system;    // "": none
        const char* data;      // "": none
        const char* dialog;    // "": the program's folder
    };
    const fs::path program = "C:\\Users\\ann\\AppData\\Local\\Programs\\VANTO Tracer Utility";
    const Case cases[] = {
        {"every folder named", kUserFolders, "C:\\Users\\ann\\AppData\\Roaming\\tracer-utility",
         "C:\\ProgramData\\tracer-utility", "C:\\Users\\ann\\AppData\\Local\\tracer-utility",
         "C:\\Users\\ann"},
        {"none named", {}, "", "", "", ""},
        {"relative ones are ignored",
         {{"APPDATA", "Roaming"}, {"LOCALAPPDATA", "\\Local"}, {"PROGRAMDATA", "C:Data"},
          {"USERPROFILE", "ann"}},
         "", "", "", ""},
    };
    for (const Case& c : cases) {
        const FileLocations l = WorkOutFileLocations(WindowsFacts(program, true, c.environment));
        EXPECT_TRUE(l.installed) << c.what;
        EXPECT_EQ(l.userSettings, fs::path(c.settings)) << c.what;
        EXPECT_EQ(l.userConfig, fs::path(c.settings)) << c.what;
        EXPECT_EQ(l.systemSettings, fs::path(c.system)) << c.what;
        EXPECT_EQ(l.data, fs::path(c.data)) << c.what;
        EXPECT_EQ(l.dialog, *c.dialog ? fs::path(c.dialog) : program) << c.what;
    }

    // An unmarked copy keeps every file in its own folder, whatever the environment says.
    const fs::path stick = "E:\\Tracer";
    const FileLocations portable = WorkOutFileLocations(WindowsFacts(stick, false, kUserFolders));
    EXPECT_FALSE(portable.installed);
    EXPECT_EQ(portable.userSettings, stick);
    EXPECT_TRUE(portable.systemSettings.empty());
    EXPECT_EQ(portable.data, stick);
    EXPECT_EQ(portable.dialog, stick);
    EXPECT_EQ(portable.userConfig, fs::path("C:\\Users\\ann\\AppData\\Roaming\\tracer-utility"));
}

// The running program is installed when the setup program's mark is beside it: it then reads
// the machine's settings when the user has none, and writes to the user's local folder.
TEST(FileLocations, TheSetupProgramsMarkMakesTheRunningProgramInstalled) {
    TempFolder program, roaming, local, machine;
    ScopedVariable a("APPDATA", roaming.path().u8string().c_str());
    ScopedVariable l("LOCALAPPDATA", local.path().u8string().c_str());
    ScopedVariable p("PROGRAMDATA", machine.path().u8string().c_str());

    EXPECT_FALSE(ProgramFileLocations(program.path()).installed);

    program.write(kInstalledMarkFileName, "");
    const FileLocations files = ProgramFileLocations(program.path());
    EXPECT_TRUE(files.installed);
    EXPECT_EQ(files.data, local.path() / "tracer-utility");
    EXPECT_EQ(files.settingsFolder("Interface.ini"), roaming.path() / "tracer-utility");
    fs::create_directories(machine.path() / "tracer-utility");
    std::ofstream(machine.path() / "tracer-utility/Interface.ini") << "[Interface]\n";
    EXPECT_EQ(files.settingsFolder("Interface.ini"), machine.path() / "tracer-utility");
    fs::create_directories(roaming.path() / "tracer-utility");
    std::ofstream(roaming.path() / "tracer-utility/Interface.ini") << "[Interface]\n";
    EXPECT_EQ(files.settingsFolder("Interface.ini"), roaming.path() / "tracer-utility");
}

#endif
