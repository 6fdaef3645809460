#include "cli/CliMain.h"

#include "base/Delay.h"
#include "base/ErrorLog.h"
#include "base/LocalTime.h"
#include "base/NumberFormat.h"
#include "base/SteadyClock.h"
#include "base/VirtualClock.h"
#include "cli/CliParse.h"
#include "cli/CliRun.h"
#include "cli/ConsolePanel.h"
#include "link/backends/DriverFactory.h"
#include "link/backends/InterfaceSettings.h"
#include "platform/SystemLocalTime.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"

#include <fstream>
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

const char* const SettingsFileName = "Interface.ini";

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
    if (request.scenario && !KnownScenario(*request.scenario)) {
        return usageError("unknown scenario '" + *request.scenario + "' (see --list-scenarios)");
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
    // writes to the settings' error log for as long as it lives, so the log is made first.
    ErrorLog settingsLog(programFolder, localTime);
    std::unique_ptr<FtdiDriver> driver;
    std::uint16_t productIdBase = ft::DEFAULT_PRODUCT_ID_BASE;
    if (request.scenario) {
        auto cradle = std::make_unique<SimCradle>(clock);
        LoadScenario(*cradle, *request.scenario, localTime.now());
        driver = std::move(cradle);
    } else {
        InterfaceSettings settings = ReadInterfaceSettings(programFolder, settingsLog);
        // A file that is there but cannot be read would leave the run on the defaults without a
        // word: that is a settings error. A missing file simply means the defaults.
        if (settings.fileError != FileReadError::None &&
            settings.fileError != FileReadError::NotFound) {
            return usageError((programFolder / SettingsFileName).string() +
                              " cannot be read: it " + FileReadErrorText(settings.fileError) +
                              ".");
        }
        if (request.port) {
            // The port names a serial device: the vendor library cannot use it.
            if (settings.driver == InterfaceSettings::Driver::D2xx) {
                return usageError("--port needs the serial driver, but " +
                                  std::string(SettingsFileName) + " sets Driver=d2xx.");
            }
            settings.driver = InterfaceSettings::Driver::Serial;
            settings.port = *request.port;
        }
        if (request.description) {
            if (settings.port.empty() || settings.driver == InterfaceSettings::Driver::D2xx) {
                return usageError("--description names the serial port given by --port or by "
                                  "Port= in " + std::string(SettingsFileName) + ".");
            }
            settings.description = *request.description;
        }
        productIdBase = settings.productIdBase;
        if (settings.pacing == Pacing::Fast) request.pacing = Pacing::Fast;
        driver = CreateDriver(settings, settingsLog);
    }

    return RunCliOperation(request, panel, clock, steady, localTime, *driver, programFolder,
                           productIdBase);
}
