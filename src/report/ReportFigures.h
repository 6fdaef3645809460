#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The results a row of the service record can have, in the order the report shows them; Other
// holds any other text (a row of another version of the program).
enum class RowResult { Success, Pass, Fail, Aborted, Other };
constexpr std::size_t kRowResultCount = 5;

// The figures of one day (a UTC calendar day).
struct DayFigures {
    std::array<std::size_t, kRowResultCount> byResult{};  // operations by result
    std::size_t firstTests = 0;   // tracers tested that day (their first test of the day)
    std::size_t firstPassed = 0;  // of those, the ones whose first test passed
};

// How the upgrades of one group took.
struct DurationFigures {
    std::size_t count = 0;
    double shortest = 0;
    double longest = 0;
    double total = 0;
    double mean() const { return count ? total / static_cast<double>(count) : 0; }
};

// Everything the report shows, summed over the rows; its size depends on the number of days,
// reasons, revisions and stations, never on the number of rows.
struct ReportFigures {
    std::size_t rows = 0;             // rows counted (on or after the first day asked for)
    std::size_t rowsBefore = 0;       // rows before the first day asked for
    std::size_t rowsWithoutTime = 0;  // rows whose time cannot be read: left out of every figure
    std::size_t lateTests = 0;        // tests that arrived after their day was closed (see
                                      // ReportAggregation): left out of the first-pass yield
    std::map<std::string, DayFigures> days;  // "YYYY-MM-DD" (UTC)

    // Failed and aborted operations by their reason, most frequent first, at most ten.
    std::vector<std::pair<std::string, std::size_t>> topReasons;
    std::size_t failures = 0;         // every failed or aborted operation
    std::size_t distinctReasons = 0;  // reasons kept (at most ReportAggregation::kMaxKeys)
    std::size_t reasonsNotKept = 0;   // failures whose reason came after the limit was reached

    // Firmware revisions of upgrades: revision -> {found before, found after}.
    std::map<std::string, std::pair<std::size_t, std::size_t>> revisions;

    // Battery remaining at test: ten bins of 10 % (the last one holds 100 %).
    std::array<std::size_t, 10> battery{};
    std::size_t batteryUnreadable = 0;  // tests without a battery figure between 0 and 100

    // Upgrade durations in seconds by station.
    std::map<std::string, DurationFigures> upgradeDurations;
};
