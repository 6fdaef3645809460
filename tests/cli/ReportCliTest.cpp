#include "cli/CliMain.h"
#include "support/Occurrences.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct ReportCliRun {
    int status = -1;
    std::string out;
    std::string err;
};

ReportCliRun RunReportCli(const TempFolder& folder, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    std::istringstream in;
    ReportCliRun run;
    run.status = CliMain(args, out, err, in, folder.path());
    run.out = out.str();
    run.err = err.str();
    return run;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

// The simulated tracer's operations make the simulated record; report --simulated charts them,
// and the real record, which they never reach, gives a page that says it has no rows.
TEST(ReportCliTest, ChartsTheRecordTheOperationsWrote) {
    TempFolder folder;
    for (const char* scenario : {"healthy", "humidity"}) {
        ASSERT_EQ(RunReportCli(folder, {"--simulate", scenario, "--virtual-time", "identify"}).status, 0);
        RunReportCli(folder, {"--simulate", scenario, "--virtual-time", "test"});
    }
    const std::string page = (folder.path() / "report.html").string();
    auto run = RunReportCli(folder, {"--json", "report", "--html", page, "--simulated"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string first;
    std::getline(lines, first);
    const auto event = nlohmann::json::parse(first);
    EXPECT_EQ(event["event"], "report");
    EXPECT_EQ(event["rows"], 4);
    EXPECT_EQ(event["days"], 1);
    const std::string html = folder.read("report.html");
    EXPECT_GE(Occurrences(html, "<svg "), 3) << html;  // results, yield, battery at least
    EXPECT_TRUE(Contains(html, "ServiceRecord-simulated.csv"));
    EXPECT_FALSE(folder.exists("report.html.partial"));

    run = RunReportCli(folder, {"report", "--html", page});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Report of 0 rows written to " + page + "\n");
    EXPECT_TRUE(Contains(folder.read("report.html"), "The service record has no rows"));
}

TEST(ReportCliTest, RefusesWhatCannotMakeAPage) {
    TempFolder folder;
    const std::string page = (folder.path() / "report.html").string();
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"report"}, "--html is required"},
        {{"report", "--html", page, "--since", "2026-02-30"}, "--since wants a day as YYYY-MM-DD"},
        {{"report", "--html", (folder.path() / "no" / "such" / "r.html").string()},
         "cannot be written"},
        {{"report", "--html", folder.path().string()}, "cannot be written"},
    };
    for (const auto& c : cases) {
        const auto run = RunReportCli(folder, c.args);
        EXPECT_EQ(run.status, 2) << c.args.back();
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    }
    folder.write("ServiceRecord.csv", "not,a,record\r\n");
    const auto run = RunReportCli(folder, {"report", "--html", page});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(Contains(run.err, "is not a service record")) << run.err;
    EXPECT_FALSE(folder.exists("report.html"));
}
