#pragma once

#include <filesystem>

// The folder that holds the running program (where "ErrLog.txt" and "Battery.ini" live).
// Needs the application object.
std::filesystem::path ProgramFolder();
