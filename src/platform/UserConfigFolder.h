#pragma once

#include <filesystem>
#include <string>

// The folder that keeps this user's own settings of the program `name` (what the window
// remembers between runs): on Linux $XDG_CONFIG_HOME/<name> when that holds an absolute path,
// else ~/.config/<name>; on Windows %APPDATA%\<name>. Empty when the system names no such
// place. The folder need not exist yet.
std::filesystem::path UserConfigFolder(const std::string& name);
