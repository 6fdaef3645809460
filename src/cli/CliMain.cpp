#include "cli/CliMain.h"

#include "base/Delay.h"
#include "base/ErrorLog.h"
#include "base/LocalTime.h"
#include "base/NumberFormat.h"
#include "base/SteadyClock.h"
#include "base/VirtualClock.h"
#include "cli/CliParse.h"
#include "cli/CliReplay.h"
#include "cli/CliRun.h"
#include "cli/CliTrace.h"
#include "cli/ExitStatus.h"
#include "cli/FilePaths.h"
#include "cli/HistoryOutput.h"
#include "cli/RecordsCommand.h"
#include "cli/ReportCommand.h"
#include "cli/ScenarioList.h"
#include "cli/TerminalText.h"
#include "cli/UpgradeFileCheck.h"
#include "record/ServiceRecord.h"
#include "cli/ConsolePanel.h"
#include "link/backends/DriverFactory.h"
#include "control/StationFoldersFor.h"
#include "link/TraceWriter.h"
#include "platform/FileLocations.h"
#include "platform/SystemLocalTime.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "sim/SimTechnician.h"

#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr int kExitUsage = exit_status::kUsage;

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

// What the terminal and the environment tell the request: where questions can be asked, whether
// progress updates one line in place, the decimal separator.
void TakeConsole(CliRequest& request, const CliConsole& console, std::ostream& err) {
    ConsolePanel::Options& options = request.panel;
    options.interactive = console.inputIsTerminal;
    options.progressOnOneLine =
        console.outputIsTerminal && options.format == ConsolePanel::Format::Text;
    options.awaitInput = console.awaitInput;
    request.decimalSeparator =
        console.decimalSeparator.empty() ? LocaleDecimalSeparator() : console.decimalSeparator;
    if (options.format == ConsolePanel::Format::Json) options.prompt = &err;
}

// A usage or settings error: its message on the error output, then the end with status 2.
struct UsageError {
    std::ostream& err;
    ConsolePanel& panel;

    int operator()(const std::string& message) const {
        err << "tracer-cli: " << message << '\n';
        panel.printEnd(kExitUsage);
        return kExitUsage;
    }
};

// What history says when no row is shown.
std::string NothingToShowText(const CliRequest& request, const std::string& where) {
    std::string text = "No operation";
    if (!request.serialNumber.empty()) {
        text += " on the tracer " + TerminalText(request.serialNumber, true);
    }
    return text + " in the service record " + where + ".";
}

// history [SERIAL]: the rows of the service record, which lies beside the error log (with
// --simulated, the record of the simulated runs beside it), printed as they are read. A damaged
// row is named on the error output and passed over.
int ShowHistory(const CliRequest& request, const FileLocations& files, ConsolePanel& panel,
                std::ostream& err, const UsageError& usageError) {
    const ServiceRecord record = ServiceRecord::in(files.data, request.simulatedRecord);
    const std::string where = record.file().u8string();
    std::size_t shown = 0;
    const ServiceHistoryRead read = ReadServiceHistory(
        record.file(), request.serialNumber,
        [&panel, &shown](const ServiceEntry& entry) {
            PrintServiceEntry(panel, entry);
            ++shown;
        },
        [&err, &where](std::size_t line, const std::string& fault) {
            err << "tracer-cli: " << where << ", line " << line << ": damaged row skipped ("
                << fault << ")\n";
        });
    if (read.status != ServiceHistoryRead::Status::Read) return usageError(read.error);
    if (shown == 0) panel.printNote("history-empty", NothingToShowText(request, where));
    panel.printEnd(0);
    return 0;
}

// The clocks of a run: real time, or virtual time for the simulated tracer when asked.
struct RunClocks {
    explicit RunClocks(bool virtualTime)
        : virtualDate(virtualClock, systemTime.now()),
          clock(virtualTime ? static_cast<Clock&>(virtualClock) : steady),
          localTime(virtualTime ? static_cast<LocalTime&>(virtualDate) : systemTime) {}

    SteadyClock steady;
    VirtualClock virtualClock;
    SystemLocalTime systemTime;
    ClockLocalTime virtualDate;
    Clock& clock;
    LocalTime& localTime;
};

// The driver of a run and what comes with it.
struct RunDriver {
    std::unique_ptr<FtdiDriver> driver;  // none when `error` says why
    std::uint16_t productIdBase = ft::DEFAULT_PRODUCT_ID_BASE;
    std::unique_ptr<SimTechnician> technician;  // puts in the simulated tray's next tracers
    std::function<bool()> afterUnit;            // see RunCliOperation
    std::string error;                          // a usage or settings error
    std::string trace;                          // Trace= of Interface.ini
};

// --simulate: the simulated cradle with the first scenario's tracer in it. With a tray of
// several, the simulated technician puts in the others.
RunDriver SimulatedDriver(const CliRequest& request, const std::vector<std::string>& scenarios,
                          RunClocks& clocks) {
    RunDriver run;
    auto cradle = std::make_unique<SimCradle>(clocks.clock);
    LoadScenario(*cradle, scenarios.front(), clocks.localTime.now());
    if (scenarios.size() > 1) {
        std::optional<std::vector<SimTracer>> tray =
            ScenarioTray(scenarios, clocks.localTime.now());
        if (!tray) {
            run.error = "a scenario of the tray puts no tracer in the cradle";
            return run;
        }
        tray->erase(tray->begin());
        run.technician = std::make_unique<SimTechnician>(*cradle, std::move(*tray));
        // In virtual time nothing comes once the tray is empty: the batch ends there.
        run.afterUnit = [technician = run.technician.get(), &clock = clocks.clock,
                         virtualTime = request.virtualTime] {
            return technician->resultSeen(clock.now()) || !virtualTime;
        };
    }
    run.driver = std::move(cradle);
    return run;
}

// Why the installation's interface gave no driver, in the command line's words.
std::string InterfaceErrorText(const InterfaceDriver& installed,
                               const std::filesystem::path& settingsFolder) {
    const std::string file = kInterfaceSettingsFileName;
    switch (installed.error) {
        case InterfaceError::None:
            break;
        case InterfaceError::UnreadableFile:
            // A file that is there but cannot be read would leave the run on the defaults
            // without a word: that is a settings error. A missing file simply means the defaults.
            return (settingsFolder / kInterfaceSettingsFileName).string() + " cannot be read: it " +
                   FileReadErrorText(installed.settings.fileError) + ".";
        case InterfaceError::PortNeedsSerialDriver:
            return "--port needs the serial driver, but " + file + " sets Driver=d2xx.";
        case InterfaceError::DescriptionWithoutPort:
            return "--description names the serial port given by --port or by Port= in " + file +
                   ".";
    }
    return {};
}

// The installation's real driver: Interface.ini with --port and --description over it. Its
// Pacing=fast makes the run fast as --fast does.
RunDriver InstalledDriver(CliRequest& request, const FileLocations& files, ErrorLog& log) {
    const std::filesystem::path settingsFolder = files.settingsFolder(kInterfaceSettingsFileName);
    InterfaceOverrides overrides;
    overrides.port = request.port;
    overrides.description = request.description;
    overrides.refuseUnreadableFile = true;
    overrides.traceLeftToCaller = true;
    InterfaceDriver installed = ReadInterfaceDriver(settingsFolder, log, overrides);
    RunDriver run;
    if (!installed.driver) {
        run.error = InterfaceErrorText(installed, settingsFolder);
        return run;
    }
    run.productIdBase = installed.settings.productIdBase;
    if (!request.recordsDb) request.recordsDb = installed.settings.recordsDatabase;
    run.trace = installed.settings.trace;
    request.namedPort = installed.settings.port;
    if (installed.settings.pacing == Pacing::Fast) request.pacing = Pacing::Fast;
    run.driver = std::move(installed.driver);
    return run;
}

// --trace FILE (or Trace= of Interface.ini): the driver behind a trace writer, whose first line
// names the operation as it will run. The writer, or nothing (with `error` set when the trace
// cannot be written).
TraceWriter* TraceRun(const CliRequest& request, RunDriver& run, RunClocks& clocks,
                      std::string& error) {
    const std::string path = request.trace ? *request.trace : run.trace;
    if (path.empty()) return nullptr;
    const std::optional<std::string> header =
        CliTraceHeaderLine(request, run.productIdBase, clocks.localTime.now(), error);
    if (!header) return nullptr;
    std::function<std::int64_t()> now;
    if (request.virtualTime) now = [&clock = clocks.virtualClock] { return clock.nowMicros(); };
    auto writer = std::make_unique<TraceWriter>(std::move(run.driver), path, now);
    if (!writer->ok()) {
        error = "the trace " + path + " cannot be written.";
        return nullptr;
    }
    writer->writeHeader(*header);
    TraceWriter* traced = writer.get();
    run.driver = std::move(writer);
    return traced;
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
    TakeConsole(request, console, err);
    ConsolePanel panel(out, in, request.panel);
    const UsageError usageError{err, panel};
    if (!parsed.ok) return usageError(parsed.message);
    if (request.listScenarios) {
        PrintScenarioList(out);
        return 0;
    }
    const FileLocations files = ProgramFileLocations(programFolder);
    if (request.showPaths || request.fleet || !request.records.empty() || request.reportHtml) {
        SystemLocalTime systemTime;
        ErrorLog log(files.data, systemTime);
        if (request.reportHtml) return RunReport(request, files, panel, err, log, usageError);
        if (request.fleet) return ShowFleetHistory(request, files, panel, err, log);
        if (!request.records.empty()) return RunRecordsCommand(request, files, panel, err, log);
        PrintFileLocations(out, files);
        PrintRecordsDatabaseLine(out, RecordsDatabaseOf(request, files, log));
        return 0;
    }
    if (request.history) return ShowHistory(request, files, panel, err, usageError);
    if (request.replay) return RunReplay(request, out, in, panel, usageError);
    const std::vector<std::string> scenarios =
        request.scenario ? ScenarioNames(*request.scenario) : std::vector<std::string>();
    for (const std::string& name : scenarios) {
        if (!KnownScenario(name)) {
            return usageError("unknown scenario '" + name + "' (see --list-scenarios)");
        }
    }
    // A file that cannot be loaded is refused before any port is opened.
    if (request.operation == Operation::Upgrade) {
        const std::string problem = UpgradeFileProblem(request.file);
        if (!problem.empty()) return usageError(problem);
    }

    RunClocks clocks(request.virtualTime);
    // The real driver writes to this log for as long as it lives, so the log is made first.
    ErrorLog driverLog(files.data, clocks.localTime);
    RunDriver run = request.scenario ? SimulatedDriver(request, scenarios, clocks)
                                     : InstalledDriver(request, files, driverLog);
    if (!run.driver) return usageError(run.error);
    std::string traceError;
    TraceWriter* trace = TraceRun(request, run, clocks, traceError);
    if (!traceError.empty()) return usageError(traceError);
    std::optional<TracedLocalTime> tracedTime;
    if (trace != nullptr) tracedTime.emplace(clocks.localTime, *trace);
    LocalTime& localTime = tracedTime ? static_cast<LocalTime&>(*tracedTime) : clocks.localTime;
    return RunCliOperation(request, panel, clocks.clock, clocks.steady, localTime,
                           *run.driver, StationFoldersFor(files), run.productIdBase,
                           run.afterUnit);
}
