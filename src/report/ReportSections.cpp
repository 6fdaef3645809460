#include "report/ReportSections.h"

#include "base/NumberFormat.h"
#include "report/HtmlTable.h"
#include "report/ReportAggregation.h"
#include "report/SvgChart.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace {

// The charts with a row per key show at most this many (the table shows every one).
constexpr std::size_t kChartRows = 15;

const char* const kResultNames[kRowResultCount] = {"SUCCESS", "PASS", "FAIL", "aborted", "other"};
const int kResultStyles[kRowResultCount] = {kStyleGreen, kStyleBlue, kStyleRed, kStyleOrange,
                                            kStyleGrey};

std::string Count(std::size_t n) { return std::to_string(n); }

std::string Percent(double part, double whole) {
    return whole > 0 ? FormatFixed(100 * part / whole, 1) + " %" : "-";
}

using Draw = std::string (*)(const BarChart&);

// The chart and its table, or when there is nothing to draw, what is said instead.
void Finish(ReportSection& s, bool drawn, Draw draw, const BarChart& chart, const HtmlTable& table,
            const char* nothing) {
    if (!drawn) {
        s.empty = nothing;
        return;
    }
    s.svg = draw(chart);
    s.table = table.html();
}

BarChart Chart(const ReportSection& s, const char* title, std::vector<std::string> series,
               std::vector<int> styles) {
    BarChart chart;
    chart.id = s.id;
    chart.title = title;
    chart.series = std::move(series);
    chart.styles = std::move(styles);
    return chart;
}

ReportSection ResultsByDay(const ReportFigures& f) {
    ReportSection s{"results", "Operations per day by result", "", "", "", ""};
    std::size_t results = kRowResultCount - 1;
    for (const auto& [day, d] : f.days) {
        if (d.byResult[static_cast<std::size_t>(RowResult::Other)] > 0) results = kRowResultCount;
    }
    BarChart chart = Chart(s, "Operations per day by result, stacked", {}, {});
    HtmlTable table{"Operations per day by result", {"Day (UTC)"}, {}};
    for (std::size_t r = 0; r < results; ++r) {
        chart.series.emplace_back(kResultNames[r]);
        chart.styles.push_back(kResultStyles[r]);
        table.headers.emplace_back(kResultNames[r]);
    }
    table.headers.emplace_back("Total");
    for (const auto& [day, d] : f.days) {
        chart.labels.push_back(day);
        std::vector<double> values;
        std::vector<std::string> row{day};
        std::size_t total = 0;
        for (std::size_t r = 0; r < results; ++r) {
            values.push_back(static_cast<double>(d.byResult[r]));
            row.push_back(Count(d.byResult[r]));
            total += d.byResult[r];
        }
        row.push_back(Count(total));
        chart.values.push_back(std::move(values));
        table.rows.push_back(std::move(row));
    }
    s.svg = VerticalBarsSvg(chart);
    s.table = table.html();
    s.note =
        "Every row of the record is one operation (Identify, Restore Comm, Test, Upgrade) "
        "on one tracer.";
    return s;
}

ReportSection FirstPassYield(const ReportFigures& f) {
    ReportSection s{"yield", "First-pass yield per day", "", "", "", ""};
    BarChart chart = Chart(s, "First-pass yield per day, per cent", {"First-pass yield"}, {});
    chart.maxValue = 100;
    chart.decimals = 0;
    chart.unit = "%";
    HtmlTable table{"First-pass yield per day",
                    {"Day (UTC)", "Tracers tested", "Passed their first test", "Yield"},
                    {}};
    for (const auto& [day, d] : f.days) {
        if (d.firstTests == 0) continue;
        chart.labels.push_back(day);
        chart.values.push_back(
            {100.0 * static_cast<double>(d.firstPassed) / static_cast<double>(d.firstTests)});
        table.rows.push_back(
            {day, Count(d.firstTests), Count(d.firstPassed),
             Percent(static_cast<double>(d.firstPassed), static_cast<double>(d.firstTests))});
    }
    s.note = "A tracer counts once a day: its first test of the day (UTC) passed or not.";
    if (f.lateTests > 0) {
        s.note += " " + Count(f.lateTests) +
                  " tests came after their day had been closed (rows out of time order by more "
                  "than a day) and are left out.";
    }
    Finish(s, !chart.labels.empty(), VerticalBarsSvg, chart, table,
           "No tests of a tracer with a serial number.");
    return s;
}

ReportSection FailureReasons(const ReportFigures& f) {
    ReportSection s{"reasons", "The ten commonest failure reasons", "", "", "", ""};
    BarChart chart = Chart(s, "The ten commonest reasons of failed and aborted operations",
                           {"Operations"}, {kStyleRed});
    HtmlTable table{
        "The ten commonest failure reasons", {"Reason", "Operations", "Share of failures"}, {}};
    for (const auto& [reason, n] : f.topReasons) {
        const std::string label = reason.empty() ? "(no reason given)" : reason;
        chart.labels.push_back(label);
        chart.values.push_back({static_cast<double>(n)});
        table.rows.push_back(
            {label, Count(n), Percent(static_cast<double>(n), static_cast<double>(f.failures))});
    }
    s.note = Count(f.failures) + " operations failed or were aborted, for " +
             Count(f.distinctReasons) + " different reasons.";
    if (f.reasonsNotKept > 0) {
        s.note += " " + Count(f.reasonsNotKept) + " of them had a reason beyond the first " +
                  Count(ReportAggregation::kMaxKeys) + " different ones and are not ranked.";
    }
    Finish(s, !chart.labels.empty(), HorizontalBarsSvg, chart, table,
           "No operation failed or was aborted.");
    return s;
}

ReportSection Revisions(const ReportFigures& f) {
    ReportSection s{"firmware", "Firmware revisions before and after upgrades", "", "", "", ""};
    std::vector<std::pair<std::string, std::pair<std::size_t, std::size_t>>> revisions(
        f.revisions.begin(), f.revisions.end());
    HtmlTable table{"Firmware revisions found before and after upgrades",
                    {"Revision", "Before an upgrade", "After an upgrade"},
                    {}};
    for (const auto& [revision, n] : revisions) {
        table.rows.push_back({revision, Count(n.first), Count(n.second)});
    }
    // The chart shows the most frequent revisions, in the order of their names.
    std::stable_sort(revisions.begin(), revisions.end(), [](const auto& a, const auto& b) {
        return a.second.first + a.second.second > b.second.first + b.second.second;
    });
    if (revisions.size() > kChartRows) revisions.resize(kChartRows);
    std::sort(revisions.begin(), revisions.end());
    BarChart chart = Chart(s, "Firmware revisions found before and after upgrades",
                           {"before", "after"}, {kStyleOrange, kStyleSky});
    for (const auto& [revision, n] : revisions) {
        chart.labels.push_back(revision);
        chart.values.push_back({static_cast<double>(n.first), static_cast<double>(n.second)});
    }
    s.note =
        "Every Upgrade row: the revision the tracer ran before it and the one it told after "
        "it (the one it still runs when the load did not complete).";
    if (f.revisions.size() > kChartRows) {
        s.note += " The chart shows the " + Count(kChartRows) +
                  " most frequent revisions; the table shows all.";
    }
    Finish(s, !chart.labels.empty(), HorizontalBarsSvg, chart, table, "No upgrades.");
    return s;
}

ReportSection Battery(const ReportFigures& f) {
    ReportSection s{"battery", "Battery remaining at test", "", "", "", ""};
    BarChart chart =
        Chart(s, "Battery remaining at test, tests per 10 % bin", {"Tests"}, {kStyleGreen});
    HtmlTable table{"Battery remaining at test", {"Battery remaining", "Tests"}, {}};
    std::size_t tests = 0;
    for (std::size_t b = 0; b < f.battery.size(); ++b) {
        const std::string label =
            std::to_string(b * 10) +
            (b == 9 ? "\u2013100 %" : "\u2013" + std::to_string(b * 10 + 10) + " %");
        chart.labels.push_back(label);
        chart.values.push_back({static_cast<double>(f.battery[b])});
        table.rows.push_back({label, Count(f.battery[b])});
        tests += f.battery[b];
    }
    s.note =
        "Tests by the battery remaining the tracer reported; each bin holds its lower bound, "
        "the last also 100 %.";
    if (f.batteryUnreadable > 0) {
        s.note += " " + Count(f.batteryUnreadable) + " tests gave no battery figure.";
    }
    Finish(s, tests > 0, VerticalBarsSvg, chart, table, "No test gave a battery figure.");
    return s;
}

ReportSection Durations(const ReportFigures& f) {
    ReportSection s{"durations", "Upgrade durations by station (pacing)", "", "", "", ""};
    std::vector<std::pair<std::string, DurationFigures>> stations(f.upgradeDurations.begin(),
                                                                  f.upgradeDurations.end());
    HtmlTable table{"Upgrade durations by station, seconds",
                    {"Station", "Upgrades", "Shortest", "Mean", "Longest"},
                    {}};
    for (const auto& [station, d] : stations) {
        table.rows.push_back({station, Count(d.count), FormatFixed(d.shortest, 1),
                              FormatFixed(d.mean(), 1), FormatFixed(d.longest, 1)});
    }
    std::stable_sort(stations.begin(), stations.end(),
                     [](const auto& a, const auto& b) { return a.second.count > b.second.count; });
    if (stations.size() > kChartRows) stations.resize(kChartRows);
    std::sort(stations.begin(), stations.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    BarChart chart = Chart(s, "Upgrade durations by station: shortest, mean and longest, seconds",
                           {"shortest", "mean", "longest"}, {kStyleSky, kStyleBlue, kStyleOrange});
    chart.decimals = 1;
    chart.unit = " s";
    for (const auto& [station, d] : stations) {
        chart.labels.push_back(station);
        chart.values.push_back({d.shortest, d.mean(), d.longest});
    }
    s.note =
        "The record keeps no pacing column. Pacing is a station's setting (Pacing= of "
        "Interface.ini, or --fast on the command line), so upgrades are grouped by station. "
        "Every Upgrade row with a duration counts, whatever its result.";
    if (f.upgradeDurations.size() > kChartRows) {
        s.note += " The chart shows the " + Count(kChartRows) +
                  " stations with the most upgrades; the table shows all.";
    }
    Finish(s, !chart.labels.empty(), HorizontalBarsSvg, chart, table,
           "No upgrades with a duration.");
    return s;
}

}  // namespace

std::vector<ReportSection> ReportSections(const ReportFigures& figures) {
    return {ResultsByDay(figures), FirstPassYield(figures), FailureReasons(figures),
            Revisions(figures),    Battery(figures),        Durations(figures)};
}
