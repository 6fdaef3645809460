#pragma once

#include "cli/CliRequest.h"

#include <string>
#include <vector>

struct CliParseResult {
    bool ok = false;
    bool helpShown = false;   // --help: the text is in `message`, exit 0
    std::string message;      // usage error or help text
    CliRequest request;
};

// Parses the arguments (without the program name).
CliParseResult ParseCliArguments(const std::vector<std::string>& args);
