#include "cli/ReportCommand.h"

#include "base/UtcTime.h"
#include "cli/CliRequest.h"
#include "cli/ConsolePanel.h"
#include "cli/RecordsCommand.h"
#include "platform/FileLocations.h"
#include "record/ServiceRecord.h"
#include "report/IsoTime.h"
#include "report/FleetRecordSource.h"
#include "report/LocalRecordSource.h"
#include "report/ReportRun.h"

#include <filesystem>
#include <memory>
#include <ostream>

namespace {

// The rows the report is made of: every station's from the records database (--fleet), or the
// station's own record (or that of its simulated runs).
std::unique_ptr<ReportSource> SourceFor(const CliRequest& request, const FileLocations& files,
                                        const std::string& fleetUri, std::ostream& err) {
    if (request.fleet) return std::make_unique<FleetRecordSource>(fleetUri);
    const ServiceRecord record = ServiceRecord::in(files.data, request.simulatedRecord);
    return std::make_unique<LocalRecordSource>(
        record.file(),
        [&err, where = record.file().u8string()](std::size_t line, const std::string& fault) {
            err << "tracer-cli: " << where << ", line " << line << ": damaged row skipped ("
                << fault << ")\n";
        });
}

}  // namespace

int RunReport(const CliRequest& request, const FileLocations& files, ConsolePanel& panel,
              std::ostream& err, ErrorLog& log,
              const std::function<int(const std::string&)>& usageError) {
    std::string since;
    if (!request.reportSince.empty()) {
        const auto day = ParseDay(request.reportSince);
        if (!day)
            return usageError("--since wants a day as YYYY-MM-DD, not '" + request.reportSince +
                              "'.");
        since = *day;
    }
    std::string fleetUri;
    if (request.fleet) {
        fleetUri = RecordsDatabaseOf(request, files, log);
        if (fleetUri.empty()) return usageError(kNoRecordsDatabase);
    }
    const std::unique_ptr<ReportSource> source = SourceFor(request, files, fleetUri, err);
    const std::filesystem::path page = std::filesystem::u8path(*request.reportHtml);
    const ReportRun run = MakeHtmlReport(*source, since, page, FormatIsoUtc(SystemUtcTime().now()));
    if (!run.ok) return usageError(run.error);
    panel.printEvent(
        {{"event", "report"},
         {"file", page.u8string()},
         {"rows", run.figures.rows},
         {"days", run.figures.days.size()}},
        "Report of " + std::to_string(run.figures.rows) + " rows written to " + page.u8string());
    panel.printEnd(0);
    return 0;
}
