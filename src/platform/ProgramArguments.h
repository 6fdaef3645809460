#pragma once

#include <string>
#include <vector>

// The arguments the program was started with, after its own name, as UTF-8 text: file names in
// any letters arrive whole whatever the system's code page. `argc` and `argv` are main's.
std::vector<std::string> ProgramArguments(int argc, char** argv);
