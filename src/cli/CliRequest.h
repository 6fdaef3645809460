#pragma once

#include "cli/ConsolePanel.h"
#include "link/Pacing.h"

#include <optional>
#include <string>

// What the command line asked for, after parsing.
struct CliRequest {
    std::string command;  // identify, restore, test, upgrade, or empty with listScenarios
    std::string file;     // upgrade FILE
    std::optional<std::string> port;
    std::optional<std::string> description;
    std::optional<std::string> scenario;  // --simulate
    bool virtualTime = false;             // --virtual-time: the simulated tracer in virtual time
    bool listScenarios = false;
    std::string decimalSeparator = ".";   // the locale's, for the readings and the battery figure
    Pacing pacing = Pacing::Standard;     // --fast, or Pacing=fast in Interface.ini
    ConsolePanel::Options panel;
};
