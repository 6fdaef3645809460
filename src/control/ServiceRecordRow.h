#pragma once

#include "control/Operation.h"
#include "record/ServiceEntry.h"

#include <optional>
#include <string>

// What a service record row holds beyond the operation's own report.
struct ServiceRowContext {
    std::string time;            // when the operation ended, UTC, ISO 8601
    std::string station;         // the computer's host name
    std::string programVersion;
    std::string tracerType;      // the tracer model's name
};

// The service record row of an operation's report, or nothing when the operation gets none:
// only Identify, Restore Comm, a test cycle and an upgrade reach a tracer, and not when they
// were cancelled before reaching it or found no interface to reach it through.
std::optional<ServiceEntry> ServiceRowFor(const OperationReport& report,
                                          const ServiceRowContext& context);
