#include "cli/CliMain.h"

#include "base/Delay.h"
#include "base/ErrorLog.h"
#include "base/LocalTime.h"
#include "base/SteadyClock.h"
#include "base/VirtualClock.h"
#include "cli/CliParse.h"
#include "cli/CliRun.h"
#include "cli/ConsolePanel.h"
#include "link/backends/DriverFactory.h"
#include "link/backends/InterfaceSettings.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"

#include <csignal>
#include <iostream>
#include <memory>

namespace {

int ListScenarios(std::ostream& out) {
    for (const auto& s : Scenarios()) out << s.name << "  " << s.description << '\n';
    return 0;
}

bool KnownScenario(const std::string& name) {
    for (const auto& s : Scenarios()) {
        if (s.name == name) return true;
    }
    return false;
}

}  // namespace

int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            std::istream& in, const std::filesystem::path& programFolder) {
    CliParseResult parsed = ParseCliArguments(args);
    if (parsed.helpShown) {
        out << parsed.message;
        return 0;
    }
    CliRequest& request = parsed.request;
    ConsolePanel panel(out, in, request.panel);
    if (!parsed.ok) {
        err << "tracer-cli: " << parsed.message << '\n';
        panel.printEnd(2);
        return 2;
    }
    if (request.listScenarios) return ListScenarios(out);
    if (request.scenario && !KnownScenario(*request.scenario)) {
        err << "tracer-cli: unknown scenario '" << *request.scenario
            << "' (see --list-scenarios)\n";
        panel.printEnd(2);
        return 2;
    }

    // The clock: real time, or virtual time for the simulated tracer when asked.
    SteadyClock steady;
    VirtualClock virtualClock;
    Clock& clock = request.virtualTime ? static_cast<Clock&>(virtualClock) : steady;
    SystemLocalTime systemTime;
    ClockLocalTime virtualTime(virtualClock, systemTime.now());
    LocalTime& localTime =
        request.virtualTime ? static_cast<LocalTime&>(virtualTime) : systemTime;

    // The driver: the simulated cradle, or the installation's real driver.
    std::unique_ptr<FtdiDriver> driver;
    std::uint16_t productIdBase = ft::DEFAULT_PRODUCT_ID_BASE;
    if (request.scenario) {
        auto cradle = std::make_unique<SimCradle>(clock);
        LoadScenario(*cradle, *request.scenario, localTime.now());
        driver = std::move(cradle);
    } else {
        ErrorLog settingsLog(programFolder, localTime);
        InterfaceSettings settings = ReadInterfaceSettings(programFolder, settingsLog);
        if (request.port) settings.port = *request.port;
        if (request.description) settings.description = *request.description;
        productIdBase = settings.productIdBase;
        driver = CreateDriver(settings, settingsLog);
    }

    return RunCliOperation(request, panel, clock, steady, localTime, *driver, programFolder,
                           productIdBase);
}
