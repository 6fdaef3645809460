#include "cli/CliParse.h"

#include "base/ErrorLog.h"
#include "cli/ExitStatus.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Whether the arguments ask for JSON, for an error found before the parser reached --json.
bool JsonAsked(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--json") != args.end();
}

// What the options common to every command leave behind until the commands are known.
struct GlobalValues {
    std::string port, description, scenario, trace, recordsDb;
    bool yes = false, no = false, json = false, fast = false;
    CLI::Option* portOpt = nullptr;
    CLI::Option* descriptionOpt = nullptr;
    CLI::Option* scenarioOpt = nullptr;
    CLI::Option* traceOpt = nullptr;
    CLI::Option* recordsDbOpt = nullptr;
};

void AddGlobalOptions(CLI::App& app, GlobalValues& v, CliRequest& r) {
    v.portOpt = app.add_option("--port", v.port, "Use this serial device as the only interface");
    v.descriptionOpt =
        app.add_option("--description", v.description, "The description reported for --port");
    v.scenarioOpt = app.add_option(
        "--simulate", v.scenario,
        "Use the simulated tracer with this scenario; with --repeat, a comma-separated list of "
        "scenarios is a tray of tracers put in one after another");
    app.add_flag("--virtual-time", r.virtualTime,
                 "With --simulate: run in virtual time (waits cost nothing)");
    app.add_flag("--fast", v.fast,
                 "Fast pacing: end each read as soon as the expected answer is complete");
    auto* yesOpt = app.add_flag("--yes", v.yes, "Answer Yes to every question");
    auto* noOpt = app.add_flag("--no", v.no, "Answer No to every question");
    yesOpt->excludes(noOpt);
    app.add_flag("--json", v.json, "One JSON object per line for each event");
    v.traceOpt = app.add_option(
        "--trace", v.trace,
        "Write every driver call to FILE (a wire trace, one JSON line each) for `replay`");
    app.add_flag("--list-scenarios", r.listScenarios, "List the simulated tracer's scenarios");
    app.add_flag("--paths", r.showPaths, "Print where each file is read and written");
    v.recordsDbOpt = app.add_option(
        "--records-db", v.recordsDb,
        "The records database's connection URI (postgresql://USER@HOST/DATABASE), over Database= "
        "of Interface.ini");
    app.set_version_flag("--version", "tracer-cli " + ProgramVersionText(),
                         "Print the program's version and end");
}

// One command of the command line: its subcommand, and what it sets in the request once given.
struct Command {
    CLI::App* app;
    std::function<void(CliRequest&)> take;
};

const char* const kRepeatHelp =
    "Go on with the next tracer put in the cradle, until Ctrl-C; then a summary";

Command OperationCommand(CLI::App& app, const char* name, const char* help, Operation operation) {
    return {app.add_subcommand(name, help), [operation](CliRequest& r) { r.operation = operation; }};
}

Command TestCommand(CLI::App& app, CliRequest& r) {
    Command command = OperationCommand(app, "test", "Run the test cycle", Operation::TestCycle);
    command.app->add_flag("--repeat", r.repeat, kRepeatHelp);
    return command;
}

Command UpgradeCommand(CLI::App& app, CliRequest& r) {
    Command command = OperationCommand(app, "upgrade", "Upgrade the tracer's firmware from FILE",
                                       Operation::Upgrade);
    command.app->add_option("FILE", r.file, "The firmware file (.hex)")->required();
    command.app->add_flag("--repeat", r.repeat, kRepeatHelp);
    return command;
}

Command HistoryCommand(CLI::App& app, CliRequest& r) {
    auto* history = app.add_subcommand(
        "history", "Print the service record (of the tracer SERIAL only, when given)");
    history->add_option("SERIAL", r.serialNumber, "A tracer's serial number");
    history->add_flag("--simulated", r.simulatedRecord,
                      "Print the record of the runs on the simulated tracer instead");
    history->add_flag("--fleet", r.fleet,
                      "Print every station's rows from the records database, newest first");
    history->add_option("--since", r.since, "With --fleet: rows from this day on (YYYY-MM-DD)");
    return {history, [](CliRequest& request) { request.history = true; }};
}

Command ReportCommand(CLI::App& app, CliRequest& r, std::string& html) {
    auto* report = app.add_subcommand(
        "report", "Write the service record's figures as an HTML page with charts");
    report->add_option("--html", html, "The page to write")->required();
    report->add_option("--since", r.reportSince, "Count the rows from this day on (YYYY-MM-DD, UTC)");
    report->add_flag("--simulated", r.simulatedRecord,
                     "Report on the record of the runs on the simulated tracer instead");
    report->add_flag("--fleet", r.fleet,
                     "Report on every station's rows from the records database instead");
    return {report, [&html](CliRequest& request) { request.reportHtml = html; }};
}

Command RecordsCommand(CLI::App& app, CliRequest& r) {
    auto* records = app.add_subcommand(
        "records", "The records database: init (create its tables), sync (ship the rows it "
                   "does not have), status");
    records->add_option("ACTION", r.records, "init, sync or status")
        ->required()
        ->check(CLI::IsMember({"init", "sync", "status"}));
    records->add_flag("--simulated", r.simulatedRecord,
                      "sync: ship the record of the runs on the simulated tracer too");
    return {records, [](CliRequest&) {}};
}

Command ReplayCommand(CLI::App& app, std::string& trace) {
    auto* replay = app.add_subcommand(
        "replay", "Run the operation of a wire trace against its recorded answers, in virtual "
                  "time, and report the first call where the program departs from it");
    replay->add_option("TRACE", trace, "The trace file (written with --trace)")->required();
    return {replay, [&trace](CliRequest& request) { request.replay = trace; }};
}

// The exit statuses, after the options in --help.
std::string ExitStatusFooter() {
    std::string footer = "Exit status:\n";
    for (const ExitStatusInfo& status : ExitStatuses()) {
        std::string code = std::to_string(status.code);
        footer += "  " + code + std::string(5 - code.size(), ' ') + status.meaning + "\n";
    }
    return footer;
}

// The arguments no command or option took, in the order they were given (the parser's own
// message lists them back to front).
std::string UnexpectedArgumentsText(const CLI::App& app, const CLI::ExtrasError& error) {
    const std::vector<std::string> extras = app.remaining(true);
    if (extras.empty()) return error.what();
    std::string text = extras.size() > 1 ? "The following arguments were not expected:"
                                         : "The following argument was not expected:";
    for (const std::string& extra : extras) text += " " + extra;
    return text;
}

// The checks of the request that the parser cannot make: a message, or empty.
std::string RequestError(const CliRequest& r) {
    if (!r.operation && !r.history && !r.reportHtml && !r.replay && r.records.empty()) {
        return "No command given: use identify, restore, test, upgrade FILE, history [SERIAL], "
               "report --html FILE, records init|sync|status or replay TRACE.";
    }
    if (r.fleet && r.simulatedRecord) {
        return "--fleet reads the database's real rows: no --simulated.";
    }
    if (!r.since.empty() && !r.fleet) return "--since goes with history --fleet.";
    if (r.replay && (r.trace || r.scenario || r.port || r.description)) {
        return "replay takes its operation and answers from the trace alone: no --trace, "
               "--simulate, --port or --description.";
    }
    if (r.scenario && r.scenario->find(',') != std::string::npos && !r.repeat) {
        return "--simulate with several scenarios needs --repeat.";
    }
    if (r.virtualTime && !r.scenario) return "--virtual-time needs --simulate SCENARIO.";
    if (r.scenario && (r.port || r.description)) {
        return std::string("--simulate and ") + (r.port ? "--port" : "--description") +
               " cannot be used together.";
    }
    return {};
}

}  // namespace

CliParseResult ParseCliArguments(const std::vector<std::string>& args) {
    CliParseResult result;
    CliRequest& r = result.request;

    CLI::App app{"Identify, test and upgrade VANTO tracers from the command line.", "tracer-cli"};
    app.require_subcommand(0, 1);
    // The options of the program may stand before or after the command.
    app.fallthrough();
    GlobalValues global;
    AddGlobalOptions(app, global, r);

    std::string reportHtml;
    std::string replayTrace;
    const std::vector<Command> commands = {
        OperationCommand(app, "identify", "Identify the tracer in the cradle",
                         Operation::Identify),
        OperationCommand(app, "restore", "Restore communication with the alternative frame lead",
                         Operation::RestoreComm),
        TestCommand(app, r),
        UpgradeCommand(app, r),
        HistoryCommand(app, r),
        ReportCommand(app, r, reportHtml),
        RecordsCommand(app, r),
        ReplayCommand(app, replayTrace),
    };
    app.footer(ExitStatusFooter());

    // The parser takes the arguments as a program's argv, its own name first.
    std::vector<const char*> argv{"tracer-cli"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        result.helpShown = true;
        result.message = app.help();
        return result;
    } catch (const CLI::CallForVersion&) {
        result.helpShown = true;
        result.message = app.version() + "\n";
        return result;
    } catch (const CLI::ExtrasError& e) {
        result.message = UnexpectedArgumentsText(app, e);
        if (JsonAsked(args)) r.panel.format = ConsolePanel::Format::Json;
        return result;
    } catch (const CLI::ParseError& e) {
        result.message = e.what();
        if (JsonAsked(args)) r.panel.format = ConsolePanel::Format::Json;
        return result;
    }

    for (const Command& command : commands) {
        if (app.got_subcommand(command.app)) command.take(r);
    }
    if (global.traceOpt->count() > 0) r.trace = global.trace;
    if (global.recordsDbOpt->count() > 0) r.recordsDb = global.recordsDb;
    // Given options override the settings file, also when they are empty.
    if (global.portOpt->count() > 0) r.port = global.port;
    if (global.descriptionOpt->count() > 0) r.description = global.description;
    if (global.scenarioOpt->count() > 0) r.scenario = global.scenario;
    if (global.fast) r.pacing = Pacing::Fast;
    r.panel.format = global.json ? ConsolePanel::Format::Json : ConsolePanel::Format::Text;
    r.panel.answer = global.yes ? ConsolePanel::Answer::Yes
                                : (global.no ? ConsolePanel::Answer::No : ConsolePanel::Answer::Ask);
    if (r.operation == Operation::Upgrade) r.panel.file = r.file;

    if (!r.listScenarios && !r.showPaths) result.message = RequestError(r);
    result.ok = result.message.empty();
    return result;
}
