#pragma once

#include <iosfwd>

// --list-scenarios: each scenario of the simulated tracer on a line, the descriptions aligned in
// one column after the longest name.
void PrintScenarioList(std::ostream& out);
