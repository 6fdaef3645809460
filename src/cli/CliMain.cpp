#include "cli/CliMain.h"

#include "base/Delay.h"
#include "base/ErrorLog.h"
#include "base/LocalTime.h"
#include "base/NumberFormat.h"
#include "base/SteadyClock.h"
#include "base/VirtualClock.h"
#include "cli/CliParse.h"
#include "cli/CliRun.h"
#include "cli/FilePaths.h"
#include "cli/HistoryOutput.h"
#include "record/ServiceRecord.h"
#include "cli/ConsolePanel.h"
#include "link/backends/DriverFactory.h"
#include "link/backends/InterfaceSettings.h"
#include "control/StationFoldersFor.h"
#include "platform/FileLocations.h"
#include "platform/SystemLocalTime.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "sim/SimTechnician.h"

#include <fstream>
#include <functional>
#include <iostream>
#include <memory>

namespace {

constexpr int ExitUsage = 2;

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

// The scenarios of --simulate: one, or with --repeat a comma-separated tray of them.
std::vector<std::string> ScenarioNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        names.push_back(list.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) return names;
        start = comma + 1;
    }
}

}  // namespace

int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            std::istream& in, const std::filesystem::path& programFolder,
            const CliConsole& console) {
    CliParseResult parsed = ParseCliArguments(args);
    if (parsed.helpShown) {
        out << parsed.message;
        return 0;
    }
    CliRequest& request = parsed.request;
    ConsolePanel::Options& options = request.panel;
    options.interactive = console.inputIsTerminal;
    options.progressOnOneLine =
        console.outputIsTerminal && options.format == ConsolePanel::Format::Text;
    options.awaitInput = console.awaitInput;
    request.decimalSeparator =
        console.decimalSeparator.empty() ? LocaleDecimalSeparator() : console.decimalSeparator;
    if (options.format == ConsolePanel::Format::Json) options.prompt = &err;
    ConsolePanel panel(out, in, options);
    const auto usageError = [&](const std::string& message) {
        err << "tracer-cli: " << message << '\n';
        panel.printEnd(ExitUsage);
        return ExitUsage;
    };
    if (!parsed.ok) return usageError(parsed.message);
    if (request.listScenarios) return ListScenarios(out);
    const FileLocations files = ProgramFileLocations(programFolder);
    if (request.showPaths) {
        PrintFileLocations(out, files);
        return 0;
    }
    if (request.command == "history") {
        // The record lies beside the error log.
        const ServiceHistory history =
            ReadServiceHistory(files.data / ServiceRecord::FileName, request.serialNumber);
        if (!history.ok) return usageError(history.error);
        PrintServiceHistory(panel, history);
        panel.printEnd(0);
        return 0;
    }
    const std::vector<std::string> scenarios =
        request.scenario ? ScenarioNames(*request.scenario) : std::vector<std::string>();
    for (const std::string& name : scenarios) {
        if (!KnownScenario(name)) {
            return usageError("unknown scenario '" + name + "' (see --list-scenarios)");
        }
    }

    // The clock: real time, or virtual time for the simulated tracer when asked.
    SteadyClock steady;
    VirtualClock virtualClock;
    Clock& clock = request.virtualTime ? static_cast<Clock&>(virtualClock) : steady;
    SystemLocalTime systemTime;
    ClockLocalTime virtualTime(virtualClock, systemTime.now());
    LocalTime& localTime =
        request.virtualTime ? static_cast<LocalTime&>(virtualTime) : systemTime;

    // The driver: the simulated cradle, or the installation's real driver. The real driver
    // writes to this log for as long as it lives, so the log is made first.
    ErrorLog driverLog(files.data, localTime);
    std::unique_ptr<FtdiDriver> driver;
    std::uint16_t productIdBase = ft::DEFAULT_PRODUCT_ID_BASE;
    std::unique_ptr<SimTechnician> technician;
    std::function<bool()> afterUnit;
    if (request.scenario) {
        auto cradle = std::make_unique<SimCradle>(clock);
        LoadScenario(*cradle, scenarios.front(), localTime.now());
        if (scenarios.size() > 1) {
            // The first tracer of the tray is in the cradle; the technician puts in the others.
            std::optional<std::vector<SimTracer>> tray = ScenarioTray(scenarios, localTime.now());
            if (!tray) return usageError("a scenario of the tray puts no tracer in the cradle");
            tray->erase(tray->begin());
            technician = std::make_unique<SimTechnician>(*cradle, std::move(*tray));
            // In virtual time nothing comes once the tray is empty: the batch ends there.
            afterUnit = [&technician, &clock, virtualTime = request.virtualTime] {
                return technician->resultSeen(clock.now()) || !virtualTime;
            };
        }
        driver = std::move(cradle);
    } else {
        const std::filesystem::path settingsFolder =
            files.settingsFolder(InterfaceSettingsFileName);
        InterfaceSettings settings = ReadInterfaceSettings(settingsFolder, driverLog);
        // A file that is there but cannot be read would leave the run on the defaults without a
        // word: that is a settings error. A missing file simply means the defaults.
        if (settings.fileError != FileReadError::None &&
            settings.fileError != FileReadError::NotFound) {
            return usageError((settingsFolder / InterfaceSettingsFileName).string() +
                              " cannot be read: it " + FileReadErrorText(settings.fileError) +
                              ".");
        }
        if (request.port) {
            // The port names a serial device: the vendor library cannot use it.
            if (settings.driver == InterfaceSettings::Driver::D2xx) {
                return usageError("--port needs the serial driver, but " +
                                  std::string(InterfaceSettingsFileName) + " sets Driver=d2xx.");
            }
            settings.driver = InterfaceSettings::Driver::Serial;
            settings.port = *request.port;
        }
        if (request.description) {
            if (settings.port.empty() || settings.driver == InterfaceSettings::Driver::D2xx) {
                return usageError("--description names the serial port given by --port or by "
                                  "Port= in " + std::string(InterfaceSettingsFileName) + ".");
            }
            settings.description = *request.description;
        }
        productIdBase = settings.productIdBase;
        if (settings.pacing == Pacing::Fast) request.pacing = Pacing::Fast;
        driver = CreateDriver(settings, driverLog);
    }

    return RunCliOperation(request, panel, clock, steady, localTime, *driver,
                           StationFoldersFor(files), productIdBase, afterUnit);
}
