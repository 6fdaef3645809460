#pragma once

#include "cli/CliRequest.h"

#include <functional>
#include <iosfwd>
#include <string>

class ConsolePanel;

// replay TRACE: runs the operation named by the trace's first line, as recorded (pacing,
// answers, product IDs, local time, firmware file), against the trace's answers in virtual time,
// with the station's files in a temporary folder. Prints the operation's output, then whether
// the run followed the trace: 0 to its end, 1 with the line where it departs and both versions
// of that call. A trace that cannot be read, or is not of a single command-line operation, is a
// usage error (`usageError` prints it and gives the exit status).
int RunReplay(const CliRequest& request, std::ostream& out, std::istream& in,
              ConsolePanel& panel, const std::function<int(const std::string&)>& usageError);
