#pragma once

#include "control/Operation.h"
#include "record/ServiceEntry.h"

#include <optional>
#include <string>
#include <vector>

// What a service record row holds beyond the operation's own report.
struct ServiceRowContext {
    std::string time;            // when the operation ended, UTC, ISO 8601
    std::string station;         // the computer's host name
    std::string programVersion;
    std::string tracerType;      // the tracer model's name
};

// The service record rows of an operation's report: none when the operation gets none (only
// Identify, Restore Comm, a test cycle and an upgrade reach a tracer, and not when they were
// cancelled before reaching it or found no interface to reach it through), else one. An upgrade
// whose load completed but whose test run was cut short gets two: the upgrade's, with the
// revision the tracer told after the load, and the cut test run's own. The Reason names the
// typed outcome and the line that tells why ("failed: No Response from Tracer.").
std::vector<ServiceEntry> ServiceRowsFor(const OperationReport& report,
                                         const ServiceRowContext& context);
