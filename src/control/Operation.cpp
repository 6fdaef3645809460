#include "control/Operation.h"

const char* OperationName(Operation operation) {
    switch (operation) {
        case Operation::Startup: return "startup";
        case Operation::RefreshUSB: return "refresh-usb";
        case Operation::Identify: return "identify";
        case Operation::RestoreComm: return "restore-comm";
        case Operation::TestCycle: return "test";
        case Operation::Upgrade: return "upgrade";
        case Operation::RAMWrite: return "ram-write";
    }
    return "unknown";
}

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Succeeded: return "succeeded";
        case Outcome::Passed: return "passed";
        case Outcome::Failed: return "failed";
        case Outcome::Aborted: return "aborted";
        case Outcome::Cancelled: return "cancelled";
        case Outcome::NoInterface: return "no-interface";
        case Outcome::InterfaceInUse: return "interface-in-use";
        case Outcome::Interrupted: return "interrupted";
    }
    return "unknown";
}

bool IsGoodOutcome(Outcome outcome) {
    return outcome == Outcome::Succeeded || outcome == Outcome::Passed;
}

const char* VerdictWord(Outcome outcome) {
    if (outcome == Outcome::Succeeded) return "SUCCESS";
    if (outcome == Outcome::Passed) return "PASS";
    return "FAIL";
}
