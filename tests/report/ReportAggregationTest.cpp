#include "record/ServiceEntry.h"
#include "report/ReportAggregation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ServiceEntry Row(const std::string& time, const std::string& operation, const std::string& serial,
                 const std::string& result, const std::string& reason = std::string()) {
    ServiceEntry e;
    e.time = time;
    e.station = "LINE-1";
    e.operation = operation;
    e.serialNumber = serial;
    e.result = result;
    e.reason = reason;
    return e;
}

ReportFigures Sum(const std::vector<ServiceEntry>& rows, const std::string& since = "") {
    ReportAggregation aggregation(since);
    for (const ServiceEntry& row : rows) aggregation.add(row);
    return aggregation.figures();
}

using Results = std::array<std::size_t, kRowResultCount>;

}  // namespace

// Each row counts on the UTC day of its time, under its result; a time with an offset is taken
// back to UTC; a row without a readable time and one before --since are left out.
TEST(ReportAggregationTest, CountsOperationsPerUtcDayByResult) {
    const ReportFigures f = Sum(
        {
            Row("2026-06-14T09:00:00Z", "Identify", "A", "SUCCESS"),
            Row("2026-06-15T00:00:00Z", "Test", "A", "PASS"),
            Row("2026-06-15T23:59:59Z", "Test", "B", "FAIL"),
            Row("2026-06-15T23:30:00-02:00", "Upgrade", "C", "aborted"),   // 06-16 01:30 UTC
            Row("2026-06-16T01:00:00+02:00", "Identify", "D", "SUCCESS"),  // 06-15 23:00 UTC
            Row("2026-06-16T08:00:00Z", "Identify", "E", "RETRY"),
            Row("yesterday", "Identify", "F", "SUCCESS"),
            Row("2026-02-30T08:00:00Z", "Identify", "G", "SUCCESS"),
        },
        "2026-06-15");
    EXPECT_EQ(f.rows, 5u);
    EXPECT_EQ(f.rowsBefore, 1u);
    EXPECT_EQ(f.rowsWithoutTime, 2u);
    ASSERT_EQ(f.days.size(), 2u);
    EXPECT_EQ(f.days.at("2026-06-15").byResult, (Results{1, 1, 1, 0, 0}));
    EXPECT_EQ(f.days.at("2026-06-16").byResult, (Results{0, 0, 0, 1, 1}));
}

// A tracer counts once a day, by its first test of the day (by time, whatever order its rows
// come in); tests without a serial number and other operations do not count.
TEST(ReportAggregationTest, FirstPassYieldTakesEachTracersFirstTestOfTheDay) {
    const ReportFigures f = Sum({
        Row("2026-06-15T08:00:00Z", "Test", "A", "FAIL"),
        Row("2026-06-15T09:00:00Z", "Test", "A", "PASS"),  // A's retest: not first
        Row("2026-06-15T11:00:00Z", "Test", "B", "FAIL"),
        Row("2026-06-15T10:00:00Z", "Test", "B", "PASS"),  // B's first test, written later
        Row("2026-06-15T10:30:00Z", "Test", "C", "aborted"),
        Row("2026-06-15T10:40:00Z", "Test", "", "FAIL"),  // no tracer answered
        Row("2026-06-15T10:50:00Z", "Upgrade", "D", "PASS"),
        Row("2026-06-16T08:00:00Z", "Test", "A", "PASS"),  // a new day: A's first again
    });
    EXPECT_EQ(f.days.at("2026-06-15").firstTests, 3u);
    EXPECT_EQ(f.days.at("2026-06-15").firstPassed, 1u);
    EXPECT_EQ(f.days.at("2026-06-16").firstTests, 1u);
    EXPECT_EQ(f.days.at("2026-06-16").firstPassed, 1u);
    EXPECT_EQ(f.lateTests, 0u);
}

// Only the newest two days keep their tracers: a test of an older day that comes after them is
// counted as late and left out of the yield (its other figures still count).
TEST(ReportAggregationTest, ATestOfADayAlreadyClosedIsLate) {
    const ReportFigures f = Sum({
        Row("2026-06-15T08:00:00Z", "Test", "A", "PASS"),
        Row("2026-06-16T08:00:00Z", "Test", "B", "PASS"),
        Row("2026-06-15T09:00:00Z", "Test", "C", "FAIL"),  // the day before: still open
        Row("2026-06-17T08:00:00Z", "Test", "D", "PASS"),  // closes 06-15
        Row("2026-06-15T10:00:00Z", "Test", "E", "FAIL"),  // late
        Row("2026-06-14T10:00:00Z", "Test", "F", "FAIL"),  // older than every open day: late
    });
    EXPECT_EQ(f.lateTests, 2u);
    EXPECT_EQ(f.days.at("2026-06-15").firstTests, 2u);
    EXPECT_EQ(f.days.at("2026-06-15").firstPassed, 1u);
    EXPECT_EQ(f.days.at("2026-06-15").byResult, (Results{0, 1, 2, 0, 0}));
    EXPECT_EQ(f.days.at("2026-06-14").firstTests, 0u);
    EXPECT_EQ(f.days.at("2026-06-17").firstTests, 1u);
}

// Failed and aborted operations rank their reasons, the most frequent first, ties by name; the
// reasons of operations that succeeded do not count.
TEST(ReportAggregationTest, RanksTheTenCommonestFailureReasons) {
    std::vector<ServiceEntry> rows;
    const auto add = [&rows](const std::string& reason, int n, const std::string& result) {
        for (int i = 0; i < n; ++i) {
            rows.push_back(Row("2026-06-15T08:00:00Z", "Test", "A", result, reason));
        }
    };
    for (int r = 0; r < 12; ++r) add("failed: reason " + std::to_string(r), r + 1, "FAIL");
    add("interrupted: Acquiring Data...", 5, "aborted");
    add("passed: Test Passed.", 50, "PASS");
    add(" failed: reason 0 ", 1, "FAIL");  // the same reason once trimmed
    const ReportFigures f = Sum(rows);
    ASSERT_EQ(f.topReasons.size(), 10u);
    EXPECT_EQ(f.topReasons[0], (std::pair<std::string, std::size_t>{"failed: reason 11", 12}));
    EXPECT_EQ(f.topReasons[6].first, "failed: reason 5");
    EXPECT_EQ(f.topReasons[7], (std::pair<std::string, std::size_t>{"failed: reason 4", 5}));
    EXPECT_EQ(f.topReasons[8],
              (std::pair<std::string, std::size_t>{"interrupted: Acquiring Data...", 5}));
    EXPECT_EQ(f.topReasons[9].first, "failed: reason 3");
    EXPECT_EQ(f.failures, 78u + 5u + 1u);
    EXPECT_EQ(f.distinctReasons, 13u);
}

// However many different reasons, revisions or stations the rows bring, the figures keep a
// bounded number of them and count the rest.
TEST(ReportAggregationTest, KeepsABoundedNumberOfKeys) {
    ReportAggregation aggregation;
    const std::size_t n = ReportAggregation::kMaxKeys + 10;
    for (std::size_t i = 0; i < n; ++i) {
        ServiceEntry e = Row("2026-06-15T08:00:00Z", "Upgrade", "A", "FAIL",
                             "failed: " + std::to_string(i) + std::string(300, 'x'));
        e.firmwareBefore = "R" + std::to_string(i);
        aggregation.add(e);
    }
    const ReportFigures f = aggregation.figures();
    EXPECT_EQ(f.distinctReasons, ReportAggregation::kMaxKeys);
    EXPECT_EQ(f.reasonsNotKept, 10u);
    EXPECT_LE(f.topReasons[0].first.size(), ReportAggregation::kMaxKeyBytes + 3);
    EXPECT_EQ(f.revisions.size(), ReportAggregation::kMaxKeys + 1);
    EXPECT_EQ(f.revisions.at(ReportAggregation::kOtherKey).first, 10u);
}

// Battery figures of tests fall into 10 % bins (100 % in the last); others are unreadable.
TEST(ReportAggregationTest, BinsTheBatteryRemainingAtTest) {
    const struct {
        const char* battery;
        int bin;  // -1: unreadable
    } cases[] = {
        {"0.0", 0},  {"9.9", 0},    {"10.0", 1}, {"55,5", 5},  {" 87.5 ", 8},
        {"99.9", 9}, {"100.0", 9},  {"", -1},    {"-0.1", -1}, {"100.1", -1},
        {"n/a", -1}, {"12abc", -1}, {"nan", -1}, {"inf", -1},
    };
    std::vector<ServiceEntry> rows;
    std::array<std::size_t, 10> bins{};
    std::size_t unreadable = 0;
    for (const auto& c : cases) {
        rows.push_back(Row("2026-06-15T08:00:00Z", "Test", "A", "PASS"));
        rows.back().batteryRemaining = c.battery;
        if (c.bin < 0) {
            ++unreadable;
        } else {
            ++bins[static_cast<std::size_t>(c.bin)];
        }
    }
    ServiceEntry identify = Row("2026-06-15T08:00:00Z", "Identify", "A", "SUCCESS");
    identify.batteryRemaining = "50.0";  // not a test
    rows.push_back(identify);
    const ReportFigures f = Sum(rows);
    EXPECT_EQ(f.battery, bins);
    EXPECT_EQ(f.batteryUnreadable, unreadable);
}

// Upgrades give their revisions before and after, and their durations by station.
TEST(ReportAggregationTest, SumsUpgradeRevisionsAndDurationsByStation) {
    const struct {
        const char* station;
        const char* before;
        const char* after;
        const char* duration;
    } upgrades[] = {
        {"LINE-1", "P", "S", "61.5"},  {"LINE-1", "P", "S", "58.5"}, {"LINE-1", "R", "S", "70.0"},
        {"LINE-2", "P", "P", "120.0"}, {"LINE-2", "", "", ""},       {"", "R", "", "30.0"},
    };
    std::vector<ServiceEntry> rows;
    for (const auto& u : upgrades) {
        rows.push_back(Row("2026-06-15T08:00:00Z", "Upgrade", "A", "SUCCESS"));
        rows.back().station = u.station;
        rows.back().firmwareBefore = u.before;
        rows.back().firmwareAfter = u.after;
        rows.back().durationSeconds = u.duration;
    }
    const ReportFigures f = Sum(rows);
    using Pair = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(f.revisions.at("P"), (Pair{3, 1}));
    EXPECT_EQ(f.revisions.at("R"), (Pair{2, 0}));
    EXPECT_EQ(f.revisions.at("S"), (Pair{0, 3}));
    const DurationFigures& line1 = f.upgradeDurations.at("LINE-1");
    EXPECT_EQ(line1.count, 3u);
    EXPECT_DOUBLE_EQ(line1.shortest, 58.5);
    EXPECT_DOUBLE_EQ(line1.longest, 70.0);
    EXPECT_DOUBLE_EQ(line1.mean(), 190.0 / 3);
    EXPECT_EQ(f.upgradeDurations.at("LINE-2").count, 1u);
    EXPECT_EQ(f.upgradeDurations.at("(no station)").count, 1u);
}
