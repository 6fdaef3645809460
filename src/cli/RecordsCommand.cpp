#include "cli/RecordsCommand.h"

#include "base/ErrorLog.h"
#include "base/UtcTime.h"
#include "cli/ConsolePanel.h"
#include "cli/ExitStatus.h"
#include "cli/HistoryOutput.h"
#include "cli/TerminalText.h"
#include "link/backends/InterfaceSettings.h"
#include "platform/FileLocations.h"
#include "record/DatabaseUri.h"
#include "record/FleetHistory.h"
#include "record/RecordShipper.h"
#include "record/ServiceRecord.h"
#include "report/IsoTime.h"

#include <ostream>

const char* const kNoRecordsDatabase =
    "no records database is set: give --records-db URI or Database= under [Records] in "
    "Interface.ini";

namespace {
constexpr int kExitFailed = exit_status::kFailed;
constexpr int kExitUsage = exit_status::kUsage;
const char* const kLogModule = "RecordsDatabase";

int Failed(std::ostream& err, ConsolePanel& panel, ErrorLog& log, const char* procedure,
           const std::string& message) {
    err << "tracer-cli: " << message << '\n';
    log.LogError(kLogModule, procedure, 0, message);
    panel.printEnd(kExitFailed);
    return kExitFailed;
}

int NoDatabase(std::ostream& err, ConsolePanel& panel) {
    err << "tracer-cli: " << kNoRecordsDatabase << '\n';
    panel.printEnd(kExitUsage);
    return kExitUsage;
}

std::string Why(RecordsDatabase::Status status, const std::string& error) {
    return std::string("records database ") + RecordsDatabaseStatusText(status) + ": " + error;
}

int Init(const std::string& uri, ConsolePanel& panel, std::ostream& err, ErrorLog& log) {
    RecordsDatabase::Status status;
    std::string error;
    const auto db = RecordsDatabase::connect(uri, false, status, error);
    if (db) status = db->createSchema(error);
    if (status != RecordsDatabase::Status::Ready) {
        return Failed(err, panel, log, "RecordsInit", Why(status, error));
    }
    panel.printEvent({{"event", "records_init"}, {"schema_version", RecordsDatabase::kSchemaVersion}},
                     "The records database's tables are ready (version " +
                         std::to_string(RecordsDatabase::kSchemaVersion) + ").");
    panel.printEnd(0);
    return 0;
}

int Sync(const CliRequest& request, const std::string& uri, const FileLocations& files,
         ConsolePanel& panel, std::ostream& err, ErrorLog& log) {
    std::vector<bool> which = {false};
    if (request.simulatedRecord) which.push_back(true);
    for (const bool simulated : which) {
        const ServiceRecord record = ServiceRecord::in(files.data, simulated);
        ShipOptions options;
        options.simulated = simulated;
        const ShipResult result =
            ShipRecord(record.file(), uri, FormatIsoUtc(SystemUtcTime().now()), options);
        const std::string where = record.file().u8string();
        if (!result.ok()) {
            return Failed(err, panel, log, "RecordsSync",
                          where + ": " + std::to_string(result.sent) + " rows shipped, the rest "
                              "wait (" + Why(result.status, result.error) + ")");
        }
        panel.printEvent({{"event", "records_sync"},
                          {"record", where},
                          {"sent", result.sent},
                          {"new", result.inserted},
                          {"resent", result.resent}},
                         where + ": " + std::to_string(result.sent) + " rows shipped (" +
                             std::to_string(result.inserted) + " new)" +
                             (result.resent ? ", sent again from the start" : ""));
    }
    panel.printEnd(0);
    return 0;
}

int Status(const std::string& uri, const FileLocations& files, ConsolePanel& panel,
           std::ostream& err, ErrorLog& log) {
    const ServiceRecord record = ServiceRecord::in(files.data, false);
    const ShipBacklog backlog = CountUnshipped(record.file());
    const std::string where = record.file().u8string();
    if (!backlog.error.empty()) return Failed(err, panel, log, "RecordsStatus", backlog.error);
    panel.printEvent({{"event", "records_waiting"},
                      {"record", where},
                      {"waiting", backlog.waiting},
                      {"last_shipment", backlog.lastShipment}},
                     where + ": " + std::to_string(backlog.waiting) + " rows waiting; last "
                         "shipment: " + (backlog.lastShipment.empty() ? std::string("none")
                                                                      : backlog.lastShipment));
    RecordsDatabase::Status status;
    std::string error;
    const auto db = RecordsDatabase::connect(uri, true, status, error);
    const std::string server = TerminalText(uri, true);
    if (!db) {
        panel.printEvent({{"event", "records_database"}, {"database", uri}, {"reached", false},
                          {"status", RecordsDatabaseStatusText(status)}, {"error", error}},
                         "Records database " + server + ": " + Why(status, error));
        log.LogError(kLogModule, "RecordsStatus", 0, Why(status, error));
        panel.printEnd(kExitFailed);
        return kExitFailed;
    }
    panel.printEvent({{"event", "records_database"}, {"database", uri}, {"reached", true}},
                     "Records database " + server + ": reached");
    panel.printEnd(0);
    return 0;
}

}  // namespace

std::string RecordsDatabaseOf(const CliRequest& request, const FileLocations& files,
                              ErrorLog& log) {
    if (request.recordsDb) return *request.recordsDb;
    return ReadInterfaceSettings(files.settingsFolder(kInterfaceSettingsFileName), log)
        .recordsDatabase;
}

int RunRecordsCommand(const CliRequest& request, const FileLocations& files, ConsolePanel& panel,
                      std::ostream& err, ErrorLog& log) {
    const std::string uri = RecordsDatabaseOf(request, files, log);
    if (uri.empty()) return NoDatabase(err, panel);
    const std::string problem = DatabaseUriProblem(uri);
    if (!problem.empty()) {
        err << "tracer-cli: " << problem << '\n';
        panel.printEnd(kExitUsage);
        return kExitUsage;
    }
    if (request.records == "init") return Init(uri, panel, err, log);
    if (request.records == "sync") return Sync(request, uri, files, panel, err, log);
    return Status(uri, files, panel, err, log);
}

int ShowFleetHistory(const CliRequest& request, const FileLocations& files, ConsolePanel& panel,
                     std::ostream& err, ErrorLog& log) {
    const std::string uri = RecordsDatabaseOf(request, files, log);
    if (uri.empty()) return NoDatabase(err, panel);
    if (!request.since.empty() && !ParseDay(request.since)) {
        err << "tracer-cli: --since takes a date as YYYY-MM-DD\n";
        panel.printEnd(kExitUsage);
        return kExitUsage;
    }
    RecordsDatabase::Filter filter;
    filter.serialNumber = request.serialNumber;
    filter.since = request.since;
    std::size_t shown = 0;
    const FleetRead read = ReadFleetHistory(uri, filter, [&panel, &shown](const ServiceEntry& e) {
        PrintServiceEntry(panel, e, true);
        ++shown;
    });
    if (!read.ok()) return Failed(err, panel, log, "FleetHistory", Why(read.status, read.error));
    if (shown == 0) {
        panel.printNote("history-empty",
                        std::string("No operation") +
                            (request.serialNumber.empty() ? ""
                                                          : " on the tracer " +
                                                                TerminalText(request.serialNumber, true)) +
                            " in the records database.");
    }
    panel.printEnd(0);
    return 0;
}

void PrintRecordsDatabaseLine(std::ostream& out, const std::string& uri) {
    if (uri.empty()) {
        out << "Records database: none (Database= under [Records] in Interface.ini)\n";
        return;
    }
    RecordsDatabase::Status status;
    std::string error;
    const auto db = RecordsDatabase::connect(uri, true, status, error);
    out << "Records database: " << TerminalText(uri, true) << " ("
        << (db ? std::string("reached") : Why(status, error)) << ")\n";
}
