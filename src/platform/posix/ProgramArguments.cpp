#include "platform/ProgramArguments.h"

// The system hands the arguments over as they were given, in the UTF-8 of the terminal.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    if (argc < 1 || argv == nullptr) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}
