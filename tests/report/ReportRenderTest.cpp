#include "record/ServiceRecord.h"
#include "report/LocalRecordSource.h"
#include "report/ReportRun.h"

#include "support/Occurrences.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// The page as a browser shows it: Debian's Chromium, headless, loads the report of a record with
// every kind of row (and markup in its texts), and its DOM must hold the six charts and no
// element the record brought in, with nothing on the browser's console.
namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The browser: $TRACER_CHROMIUM, else chromium on the PATH; empty when there is none.
std::string Chromium() {
    if (const char* given = std::getenv("TRACER_CHROMIUM"); given && *given) return given;
    return std::system("command -v chromium >/dev/null 2>&1") == 0 ? "chromium" : "";
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

void WriteRecord(const std::filesystem::path& file) {
    const ServiceRecord record(file);
    const char* const results[] = {"SUCCESS", "PASS", "FAIL", "aborted"};
    for (int day = 0; day < 5; ++day) {
        for (int i = 0; i < 8; ++i) {
            ServiceEntry e;
            e.time = "2026-06-1" + std::to_string(day) + "T0" + std::to_string(i) + ":15:00Z";
            e.station = i % 2 ? "LINE-1" : "LINE-2";
            e.operation = i % 3 == 0 ? "Upgrade" : "Test";
            e.serialNumber = i == 5 ? "<script>document.title='pwned'</script>"
                                    : "VT3" + std::to_string(100 + i);
            e.firmwareBefore = "P";
            e.firmwareAfter = e.operation == "Upgrade" ? "S" : "";
            e.result = results[(i + day) % 4];
            e.reason = i == 2 ? "failed: <img src=x onerror=\"document.title='pwned'\">"
                              : "failed: No Data Logged by Tracer.";
            e.batteryRemaining = std::to_string(40 + 7 * i) + ".5";
            e.durationSeconds = std::to_string(55 + day + i) + ".0";
            std::string error;
            ASSERT_TRUE(record.append(e, error)) << error;
        }
    }
}

}  // namespace

TEST(ReportRenderTest, ChromiumShowsEveryChartWithoutErrors) {
    const std::string chromium = Chromium();
    if (chromium.empty()) {
        GTEST_SKIP() << "chromium is not installed (scripts/setup-debian.sh installs it)";
    }
    TempFolder folder;
    WriteRecord(folder.path() / ServiceRecord::kFileName);
    LocalRecordSource source(folder.path() / ServiceRecord::kFileName, nullptr);
    const std::filesystem::path page = folder.path() / "report.html";
    const ReportRun run = MakeHtmlReport(source, "", page, "2026-06-20T08:00:00Z");
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_EQ(run.figures.rows, 40u);

    const std::filesystem::path dom = folder.path() / "dom.html";
    const std::filesystem::path log = folder.path() / "console.txt";
    const std::string command =
        chromium + " --headless --disable-gpu --no-sandbox --no-first-run --user-data-dir=" +
        Quoted(folder.path() / "profile") + " --enable-logging=stderr --v=0 --dump-dom " +
        Quoted("file://" + page.string()) + " >" + Quoted(dom) + " 2>" + Quoted(log);
    ASSERT_EQ(std::system(command.c_str()), 0) << command << '\n' << ReadFile(log);

    const std::string shown = ReadFile(dom);
    EXPECT_EQ(Occurrences(shown, "<svg "), 6) << shown.substr(0, 2000);
    EXPECT_GE(Occurrences(shown, "<rect "), 40);
    EXPECT_EQ(Occurrences(shown, "<table>"), 6);
    EXPECT_EQ(Occurrences(shown, "<script"), 0);
    EXPECT_EQ(Occurrences(shown, "<img"), 0);
    EXPECT_EQ(Occurrences(shown, "pwned</title>"), 0);
    EXPECT_TRUE(shown.find("<title>Service record report</title>") != std::string::npos);

    // Console messages (a script error, a refused load) are logged as CONSOLE lines.
    const std::string console = ReadFile(log);
    EXPECT_EQ(Occurrences(console, "CONSOLE"), 0) << console;
    EXPECT_EQ(Occurrences(console, "Refused"), 0) << console;
}
