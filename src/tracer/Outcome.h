#pragma once

// How an operation ended. The operations that end in one call return it; the controller reports
// it for every operation.
enum class Outcome {
    Succeeded,       // Identify, Restore Comm, RAM Write acknowledged, an interface found
    Passed,          // a test cycle that ended in PASS, an upgrade whose test run did
    Failed,          // the operation's own failure ending (FAIL, no answer, load not completed)
    Aborted,         // ended by an unexpected error or an abort of its own, without a verdict
    Cancelled,       // the operator cancelled it (the file dialog)
    NoInterface,     // no interface cradle was found
    InterfaceInUse,  // the interface cradle is held by another program
    Interrupted,     // Ctrl-C or Exit ended it before its own end
};
