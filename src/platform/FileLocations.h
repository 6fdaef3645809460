#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// Where the programs keep their files.
//
// A program started from the folder it was installed to is *installed*: it reads its settings
// (Interface.ini, Battery.ini) from the user's configuration folder, else from the system's,
// and writes its logs and records (ErrLog.txt) to the user's data folder, never beside itself.
// Any other copy (a build folder, a folder copied to a USB stick, the unpacked zip) is *portable*
// and keeps every file in its own folder.
//
// On Linux the install folder is the build's (/usr/bin) and the folders are the XDG ones. On
// Windows the setup program marks the folder it installs to with kInstalledMarkFileName; the
// user's folders are %APPDATA%\<name> (settings), %LOCALAPPDATA%\<name> (logs and records), and
// the system's settings folder is %PROGRAMDATA%\<name>.
struct FileLocations {
    bool installed = false;
    std::filesystem::path programFolder;   // the folder of the running program
    std::filesystem::path userSettings;    // settings are read from here first
    std::filesystem::path systemSettings;  // then from here; empty for a portable copy
    std::filesystem::path data;            // logs and records; empty when there is no home
    // Where the file dialog opens the first time: the program's folder, or the user's home for
    // an installed program (its own folder holds no firmware files).
    std::filesystem::path dialog;
    // This user's own settings of the program (what the window remembers between runs), for a
    // portable copy as well: on Linux $XDG_CONFIG_HOME/<name> when that holds an absolute path,
    // else ~/.config/<name>; on Windows %APPDATA%\<name>. Empty when the system names no such
    // place. The folder need not exist yet.
    std::filesystem::path userConfig;

    // The folder to read the settings file `name` from: the user's when something of that name
    // is there, else the system's when something is there, else the user's (where the file is
    // absent, so its defaults apply).
    std::filesystem::path settingsFolder(const std::string& name) const;
};

// The file the Windows setup program writes beside the programs it installs: a program that
// finds it in its own folder is installed.
inline constexpr const char* kInstalledMarkFileName = "Installed.txt";

// What the locations are worked out from.
struct FileLocationFacts {
    std::filesystem::path programFolder;  // the folder of the running program
    // Where the build installs its programs (/usr/bin); on Windows the program's own folder when
    // the setup program marked it, else empty.
    std::filesystem::path installFolder;
    std::filesystem::path systemConfig;  // the build's system configuration folder (/etc; unused on Windows)
    std::string name;                     // the name of the programs' own folders
    // The environment variable's value, or nothing when it is not set.
    std::function<std::optional<std::string>(const char*)> environment;
    std::filesystem::path accountHome;  // the home folder of the user's account, for an unset HOME
};

// The locations for these facts: installed when the program folder is the install folder (both
// with links resolved). The user's folders follow $XDG_CONFIG_HOME and $XDG_DATA_HOME when they
// hold an absolute path, else ~/.config and ~/.local/share, each with `name` appended. On
// Windows they follow %APPDATA%, %LOCALAPPDATA% and %PROGRAMDATA% (an unset or relative one
// leaves its folder empty), and the file dialog starts in %USERPROFILE%.
FileLocations WorkOutFileLocations(const FileLocationFacts& facts);

// The locations of the running program, which lives in `programFolder`.
FileLocations ProgramFileLocations(const std::filesystem::path& programFolder);
