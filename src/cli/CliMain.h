#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// What the program knows of the terminal it runs in.
struct CliConsole {
    bool inputIsTerminal = false;   // questions are asked there unless --yes or --no is given
    bool outputIsTerminal = false;  // progress updates one line in place
    // Waits until a line can be read from the input; false when the run was interrupted first.
    // Empty: the input is read at once.
    std::function<bool()> awaitInput;
    // The decimal separator numbers are shown with (empty: the one of the environment's locale).
    std::string decimalSeparator;
};

// The command line front end: parses the arguments, starts the station as the window does and
// runs one operation. Returns the exit status: 0 the operation succeeded or passed, 1 it ended
// otherwise, 2 a usage or settings error, 3 no interface was found, 4 the interface is in use
// by another program, 130 interrupted.
int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            std::istream& in, const std::filesystem::path& programFolder,
            const CliConsole& console = {});
