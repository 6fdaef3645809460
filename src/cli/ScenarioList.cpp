#include "cli/ScenarioList.h"

#include "sim/Scenarios.h"

#include <algorithm>
#include <ostream>
#include <string>

void PrintScenarioList(std::ostream& out) {
    const auto scenarios = Scenarios();
    std::size_t width = 0;
    for (const auto& s : scenarios) width = std::max(width, std::string(s.name).size());
    for (const auto& s : scenarios) {
        const std::string name = s.name;
        out << name << std::string(width - name.size() + 2, ' ') << s.description << '\n';
    }
}
