/*
 * Takes a report from source to file: rows stream into the aggregation, and the page is written
 * only after a successful read, so a failed read leaves an existing page as it was. run.ok turns
 * true at the very end, once the page is in place.
 */
#include "report/ReportRun.h"

#include "record/ServiceEntry.h"
#include "report/HtmlReport.h"
#include "report/ReportAggregation.h"
#include "report/ReportSource.h"

#include <fstream>
#include <system_error>

ReportRun MakeHtmlReport(ReportSource& source, const std::string& sinceDay,
                         const std::filesystem::path& file, const std::string& generated) {
    ReportRun run;
    ReportAggregation aggregation(sinceDay);
    if (!source.read([&aggregation](const ServiceEntry& e) { aggregation.add(e); }, run.error)) {
        return run;
    }
    run.figures = aggregation.figures();

    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (out) {
            WriteHtmlReport(out, run.figures, {source.description(), sinceDay, generated});
            out.flush();
        }
        // Catches a failed open as well as failed writes, which the flush brings out while they
        // can still be reported.
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            run.error = file.u8string() + " cannot be written";
            return run;
        }
    }
    std::error_code ec;
    // The block above has closed the stream, which some systems require before a rename.
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        run.error = file.u8string() + " cannot be written";
        return run;
    }
    run.ok = true;
    return run;
}
