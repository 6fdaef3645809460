#pragma once

#include "cli/ConsolePanel.h"
#include "control/Operation.h"
#include "link/Pacing.h"

#include <optional>
#include <string>

// What the command line asked for, after parsing.
struct CliRequest {
    // identify, restore, test, upgrade FILE; none for history, report, replay or with listScenarios or
    // showPaths
    std::optional<Operation> operation;
    bool history = false;      // history [SERIAL]
    std::optional<std::string> replay;  // replay TRACE: the trace file
    std::string file;          // upgrade FILE
    std::string serialNumber;  // history SERIAL
    bool simulatedRecord = false;  // history/report --simulated: the record of simulated runs
    std::optional<std::string> reportHtml;  // report --html FILE: the page to write
    std::string reportSince;                // report --since DATE: the first day counted
    bool fleet = false;            // history/report --fleet: every station's rows from the database
    std::string since;             // history --fleet --since DATE
    std::string records;           // records init|sync|status
    std::optional<std::string> recordsDb;  // --records-db URI (else [Records] of Interface.ini)
    bool repeat = false;  // test --repeat, upgrade FILE --repeat: one tracer after another
    std::optional<std::string> port;
    std::optional<std::string> description;
    // The serial port a run on the installation's interface uses, when one is named (--port or
    // Port= of Interface.ini); set once the settings are read.
    std::string namedPort;
    std::optional<std::string> scenario;  // --simulate (several, comma-separated, with --repeat)
    bool virtualTime = false;             // --virtual-time: the simulated tracer in virtual time
    std::optional<std::string> trace;     // --trace FILE: every driver call written to FILE
    bool listScenarios = false;
    bool showPaths = false;               // --paths: where the files are read and written
    std::string decimalSeparator = ".";   // the locale's, for the readings and the battery figure
    Pacing pacing = Pacing::Standard;     // --fast, or Pacing=fast in Interface.ini
    ConsolePanel::Options panel;
};
