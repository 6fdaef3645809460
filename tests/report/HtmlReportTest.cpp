#include "record/ServiceEntry.h"
#include "report/HtmlReport.h"
#include "report/HtmlText.h"
#include "report/ReportAggregation.h"

#include "support/Occurrences.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::string Page(const ReportAggregation& aggregation, const std::string& since = "") {
    std::ostringstream out;
    WriteHtmlReport(out, aggregation.figures(),
                    {"ServiceRecord.csv", since, "2026-06-20T08:00:00Z"});
    return out.str();
}

ServiceEntry Entry(const std::string& time, const std::string& operation,
                   const std::string& serial, const std::string& result) {
    ServiceEntry e;
    e.time = time;
    e.operation = operation;
    e.serialNumber = serial;
    e.result = result;
    return e;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(HtmlTextTest, MakesRecordTextInert) {
    const struct {
        std::string text;
        std::string html;
    } cases[] = {
        {"VT300123", "VT300123"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"onload='x'&", "&quot;onload=&#39;x&#39;&amp;"},
        {"a\tb\nc", "a\tb\nc"},
        {std::string("nul\0bel\x07", 8),
         "nul\xEF\xBF\xBD"
         "bel\xEF\xBF\xBD"},
        {"del\x7F", "del\xEF\xBF\xBD"},
        {"bad \xFF\xFE", "bad \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"25 \xC2\xB0"
         "C",
         "25 \xC2\xB0"
         "C"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlEscape(c.text), c.html) << c.text;
}

// Serial numbers, reasons, stations and revisions come from operators and tracers: whatever
// markup they hold comes out as text, in the charts and in the tables.
TEST(HtmlReportTest, EveryTextOfTheRecordIsEscaped) {
    const std::string hostile = "<script>alert('x')</script><img src=x onerror=alert(1)>";
    ReportAggregation aggregation;
    for (const char* operation : {"Test", "Upgrade"}) {
        ServiceEntry e;
        e.time = "2026-06-15T08:00:00Z";
        e.station = hostile;
        e.operation = operation;
        e.serialNumber = hostile;
        e.firmwareBefore = hostile;
        e.firmwareAfter = "\"><svg onload=alert(1)>";
        e.result = "FAIL";
        e.reason = hostile;
        e.batteryRemaining = "50.0";
        e.durationSeconds = "60.0";
        aggregation.add(e);
    }
    const std::string page = Page(aggregation);
    EXPECT_FALSE(Contains(page, "<script")) << page;
    EXPECT_FALSE(Contains(page, "<img")) << page;
    EXPECT_FALSE(Contains(page, "<svg onload")) << page;
    EXPECT_TRUE(Contains(page, "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&lt;img src=x"));
    EXPECT_TRUE(Contains(page, "&quot;&gt;&lt;svg onload=alert(1)&gt;"));
}

// Every chart is an image with an accessible name, beside a table of its figures with a caption.
TEST(HtmlReportTest, EachChartHasItsFiguresInATable) {
    ReportAggregation aggregation;
    ServiceEntry test = Entry("2026-06-15T08:00:00Z", "Test", "VT300123", "FAIL");
    test.station = "LINE-1";
    test.reason = "failed: No Data Logged by Tracer.";
    test.batteryRemaining = "87.5";
    aggregation.add(test);
    ServiceEntry upgrade = test;
    upgrade.operation = "Upgrade";
    upgrade.result = "SUCCESS";
    upgrade.firmwareBefore = "P";
    upgrade.firmwareAfter = "S";
    upgrade.durationSeconds = "61.5";
    aggregation.add(upgrade);

    const std::string page = Page(aggregation, "2026-06-01");
    EXPECT_EQ(Occurrences(page, "<svg "), 6) << page;
    EXPECT_EQ(Occurrences(page, "role='img'"), 6);
    EXPECT_EQ(Occurrences(page, " aria-label='"), 6);
    EXPECT_EQ(Occurrences(page, "<table><caption>"), 6);
    EXPECT_TRUE(
        Contains(page, "<th scope=\"row\">failed: No Data Logged by Tracer.</th><td>1</td>"));
    EXPECT_TRUE(Contains(page, "2 rows of ServiceRecord.csv from 2026-06-01 on"));
    EXPECT_TRUE(Contains(page, "Days are UTC calendar days"));
    EXPECT_TRUE(Contains(page, "@media print"));
    EXPECT_TRUE(Contains(page, "default-src 'none'"));
    // Nothing is fetched from elsewhere.
    for (const char* outside : {"http:", "https:", "src=", "@import", "url(http", "<link"}) {
        EXPECT_FALSE(Contains(page, outside)) << outside;
    }
}

TEST(HtmlReportTest, AnEmptyRecordMakesAPageThatSaysSo) {
    ReportAggregation aggregation("2026-06-15");
    aggregation.add(Entry("2026-06-14T08:00:00Z", "Test", "", "PASS"));
    const std::string page = Page(aggregation, "2026-06-15");
    EXPECT_TRUE(Contains(page, "The service record has no rows from 2026-06-15 on")) << page;
    EXPECT_TRUE(Contains(page, "1 earlier rows are left out."));
    EXPECT_FALSE(Contains(page, "<svg"));
    EXPECT_TRUE(Contains(page, "</html>"));
}

// A part without figures says so instead of drawing an empty chart.
TEST(HtmlReportTest, APartWithoutFiguresSaysSo) {
    ReportAggregation aggregation;
    aggregation.add(Entry("2026-06-15T08:00:00Z", "Identify", "VT300123", "SUCCESS"));
    const std::string page = Page(aggregation);
    EXPECT_EQ(Occurrences(page, "<svg "), 1);
    for (const char* said :
         {"No tests of a tracer with a serial number.", "No operation failed or was aborted.",
          "No upgrades.", "No test gave a battery figure.", "No upgrades with a duration."}) {
        EXPECT_TRUE(Contains(page, said)) << said;
    }
}
