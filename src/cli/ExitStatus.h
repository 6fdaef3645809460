#pragma once

#include <vector>

// The exit statuses of tracer-cli, and what each means (listed by --help).
namespace exit_status {
constexpr int kSuccess = 0;         // the operation ended in SUCCESS or PASS
constexpr int kFailed = 1;          // it ended otherwise
constexpr int kUsage = 2;           // a usage or settings error, or an upgrade's file refused
constexpr int kNoInterface = 3;     // no interface was found (a named port: the cause is said)
constexpr int kInterfaceInUse = 4;  // the interface is in use by another program
constexpr int kInterrupted = 130;   // Ctrl-C
}  // namespace exit_status

struct ExitStatusInfo {
    int code;
    const char* meaning;
};

// Every exit status, in order, with its meaning in a few words.
const std::vector<ExitStatusInfo>& ExitStatuses();
