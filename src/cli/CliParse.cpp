#include "cli/CliParse.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <utility>

namespace {
// Whether the arguments ask for JSON, for an error found before the parser reached --json.
bool JsonAsked(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--json") != args.end();
}
}  // namespace

CliParseResult ParseCliArguments(const std::vector<std::string>& args) {
    CliParseResult result;
    CliRequest& r = result.request;

    CLI::App app{"Identify, test and upgrade VANTO tracers from the command line.", "tracer-cli"};
    app.require_subcommand(0, 1);

    std::string port, description, scenario, trace, replayTrace;
    bool yes = false, no = false, json = false, fast = false;
    auto* portOpt = app.add_option("--port", port, "Use this serial device as the only interface");
    auto* descriptionOpt =
        app.add_option("--description", description, "The description reported for --port");
    auto* scenarioOpt = app.add_option(
        "--simulate", scenario,
        "Use the simulated tracer with this scenario; with --repeat, a comma-separated list of "
        "scenarios is a tray of tracers put in one after another");
    app.add_flag("--virtual-time", r.virtualTime,
                 "With --simulate: run in virtual time (waits cost nothing)");
    app.add_flag("--fast", fast,
                 "Fast pacing: end each read as soon as the expected answer is complete");
    auto* yesOpt = app.add_flag("--yes", yes, "Answer Yes to every question");
    auto* noOpt = app.add_flag("--no", no, "Answer No to every question");
    yesOpt->excludes(noOpt);
    app.add_flag("--json", json, "One JSON object per line for each event");
    auto* traceOpt = app.add_option(
        "--trace", trace,
        "Write every driver call to FILE (a wire trace, one JSON line each) for `replay`");
    app.add_flag("--list-scenarios", r.listScenarios, "List the simulated tracer's scenarios");
    app.add_flag("--paths", r.showPaths, "Print where each file is read and written");
    std::string recordsDb;
    auto* recordsDbOpt = app.add_option(
        "--records-db", recordsDb,
        "The records database's connection URI (postgresql://USER@HOST/DATABASE), over Database= "
        "of Interface.ini");

    auto* identify = app.add_subcommand("identify", "Identify the tracer in the cradle");
    auto* restore =
        app.add_subcommand("restore", "Restore communication with the alternative frame lead");
    const char* const repeatHelp =
        "Go on with the next tracer put in the cradle, until Ctrl-C; then a summary";
    auto* test = app.add_subcommand("test", "Run the test cycle");
    test->add_flag("--repeat", r.repeat, repeatHelp);
    auto* upgrade = app.add_subcommand("upgrade", "Upgrade the tracer's firmware from FILE");
    upgrade->add_option("FILE", r.file, "The firmware file (.hex)")->required();
    upgrade->add_flag("--repeat", r.repeat, repeatHelp);
    auto* history = app.add_subcommand(
        "history", "Print the service record (of the tracer SERIAL only, when given)");
    history->add_option("SERIAL", r.serialNumber, "A tracer's serial number");
    history->add_flag("--simulated", r.simulatedRecord,
                      "Print the record of the runs on the simulated tracer instead");
    history->add_flag("--fleet", r.fleet,
                      "Print every station's rows from the records database, newest first");
    history->add_option("--since", r.since, "With --fleet: rows from this day on (YYYY-MM-DD)");
    auto* records = app.add_subcommand(
        "records", "The records database: init (create its tables), sync (ship the rows it "
                   "does not have), status");
    records->add_option("ACTION", r.records, "init, sync or status")
        ->required()
        ->check(CLI::IsMember({"init", "sync", "status"}));
    records->add_flag("--simulated", r.simulatedRecord,
                      "sync: ship the record of the runs on the simulated tracer too");
    auto* replay = app.add_subcommand(
        "replay", "Run the operation of a wire trace against its recorded answers, in virtual "
                  "time, and report the first call where the program departs from it");
    replay->add_option("TRACE", replayTrace, "The trace file (written with --trace)")->required();

    // CLI11 wants the arguments in reverse order when given as a vector.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        result.helpShown = true;
        result.message = app.help();
        return result;
    } catch (const CLI::ParseError& e) {
        result.message = e.what();
        if (JsonAsked(args)) r.panel.format = ConsolePanel::Format::Json;
        return result;
    }

    const std::pair<CLI::App*, Operation> operations[] = {{identify, Operation::Identify},
                                                          {restore, Operation::RestoreComm},
                                                          {test, Operation::TestCycle},
                                                          {upgrade, Operation::Upgrade}};
    for (const auto& [command, operation] : operations) {
        if (app.got_subcommand(command)) r.operation = operation;
    }
    r.history = app.got_subcommand(history);
    if (!app.got_subcommand(records)) r.records.clear();
    if (recordsDbOpt->count() > 0) r.recordsDb = recordsDb;
    if (app.got_subcommand(replay)) r.replay = replayTrace;
    if (traceOpt->count() > 0) r.trace = trace;
    // Given options override the settings file, also when they are empty.
    if (portOpt->count() > 0) r.port = port;
    if (descriptionOpt->count() > 0) r.description = description;
    if (scenarioOpt->count() > 0) r.scenario = scenario;
    if (fast) r.pacing = Pacing::Fast;
    r.panel.format = json ? ConsolePanel::Format::Json : ConsolePanel::Format::Text;
    r.panel.answer = yes ? ConsolePanel::Answer::Yes
                         : (no ? ConsolePanel::Answer::No : ConsolePanel::Answer::Ask);
    if (r.operation == Operation::Upgrade) r.panel.file = r.file;

    if (r.listScenarios || r.showPaths) {
        result.ok = true;
        return result;
    }
    if (!r.operation && !r.history && !r.replay && r.records.empty()) {
        result.message = "No command given: use identify, restore, test, upgrade FILE, history "
                         "[SERIAL], records init|sync|status or replay TRACE.";
        return result;
    }
    if (r.fleet && r.simulatedRecord) {
        result.message = "history --fleet reads the database's real rows: no --simulated.";
        return result;
    }
    if (!r.since.empty() && !r.fleet) {
        result.message = "--since goes with history --fleet.";
        return result;
    }
    if (r.replay && (r.trace || r.scenario || r.port || r.description)) {
        result.message = "replay takes its operation and answers from the trace alone: no "
                         "--trace, --simulate, --port or --description.";
        return result;
    }
    if (r.scenario && r.scenario->find(',') != std::string::npos && !r.repeat) {
        result.message = "--simulate with several scenarios needs --repeat.";
        return result;
    }
    if (r.virtualTime && !r.scenario) {
        result.message = "--virtual-time needs --simulate SCENARIO.";
        return result;
    }
    if (r.scenario && (r.port || r.description)) {
        result.message = std::string("--simulate and ") + (r.port ? "--port" : "--description") +
                         " cannot be used together.";
        return result;
    }
    result.ok = true;
    return result;
}
