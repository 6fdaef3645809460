#pragma once

#include "tracer/Outcome.h"

#include <cstdint>
#include <optional>
#include <string>

// The operations an operator (or a script) can start, and how each one ended. Every operation
// reports one OperationReport when it ends; front ends, service records and the like learn
// results from it and never from the texts the window shows.

enum class Operation {
    Startup,      // the window's load: settings, the interface
    RefreshUSB,   // Refresh USB
    Identify,     // Identify Tracer
    RestoreComm,  // Restore Comm
    TestCycle,    // Test Tracer, from its click to the end of the cycle
    Upgrade,      // Upgrade Firmware, with the test run that follows a completed load
    RAMWrite,     // the hidden RAM Write
};


// Lower-case names for machine-readable output ("identify", "succeeded").
const char* OperationName(Operation operation);
const char* OutcomeName(Outcome outcome);

// Whether the outcome is the good ending of its operation (Succeeded or Passed).
bool IsGoodOutcome(Outcome outcome);

// The verdict word of the result box for an outcome: "SUCCESS", "PASS" or "FAIL".
const char* VerdictWord(Outcome outcome);

// One operation's end, with the figures it learned. A figure the operation did not learn (no
// tracer answered, no readings were taken) is left empty.
struct OperationReport {
    Operation operation = Operation::Startup;
    Outcome outcome = Outcome::Failed;
    std::string serialNumber;              // the tracer's serial number, when its header was read
    std::string status;                    // the status text as the operation left it
    std::string cause;                     // the line of the status (or of a critical message)
                                           // that tells why the operation ended so
    std::optional<double> batteryRemaining;  // percent, from the tracer's header
    std::string firmwareRevision;          // the tracer's revision (after an upgrade: as tested)
    std::string firmwareRevisionBefore;    // Upgrade: the revision before the load
    std::optional<int> readings;           // Test cycle (and an upgrade's test run): readings read
    std::optional<long> blocksLoaded;      // Upgrade: firmware blocks the tracer acknowledged
    std::optional<long> blocksTotal;       // Upgrade: blocks of the image
    std::string hexFile;                   // Upgrade: the firmware file chosen
    std::optional<std::uintmax_t> hexSize;   // Upgrade: the bytes of that file, as it was read
    std::string hexSha256;                 // Upgrade: their SHA-256, in hexadecimal
    double durationSeconds = 0.0;          // from the click to the end, on the run's clock
    // Upgrade: the load completed and the test run that follows it began, so long before the end.
    std::optional<double> testRunSeconds;
    // The program ends right after this report (Exit): a listener keeps slow work (a file that
    // may be locked) for programEnding().
    bool endsProgram = false;
};

// Told when an operation starts and when it ends. Listeners run on the operations' thread, in
// the middle of the run: they must not start operations themselves.
class OperationListener {
public:
    virtual ~OperationListener() = default;
    virtual void operationStarted(Operation /*operation*/) {}
    virtual void operationEnded(const OperationReport& report) = 0;
    // Exit: the devices are closed and the program ends as soon as this returns.
    virtual void programEnding() {}
};
