#pragma once

#include <filesystem>

// The folder that holds the running program (where "Interface.ini", "Battery.ini" and
// "ErrLog.txt" live). `argv0` is the program's name as started, used only when the system
// cannot tell.
std::filesystem::path ProgramFolder(const char* argv0 = nullptr);
