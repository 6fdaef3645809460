#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

// The command line front end: parses the arguments, starts the station as the window does and
// runs one operation. Returns the exit status: 0 the operation ended in "SUCCESS" or "PASS",
// 1 it ended otherwise, 2 a usage or settings error, 3 no interface was found, 130 interrupted.
int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            std::istream& in, const std::filesystem::path& programFolder);
