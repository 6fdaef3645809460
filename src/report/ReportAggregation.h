#pragma once

#include "report/ReportFigures.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

struct ServiceEntry;

// Sums the rows of the service record into the report's figures, one row at a time, keeping
// counts (per day, per reason, per revision, per station, histogram bins), never the rows.
//
// Days are UTC calendar days: a row belongs to the date of its time in UTC.
//
// The first-pass yield of a day counts the tracers tested that day (rows "Test" with a serial
// number) and those whose first test of the day passed. It needs the serial numbers tested on a
// day, which are kept only for the newest day seen and the day before it: rows are expected
// oldest first, as the record is written and its sources give them. A test whose day has been
// closed already (a computer's clock set back by more than a day) is counted in `lateTests` and
// left out of the yield; every other figure takes rows in any order.
class ReportAggregation {
public:
    // At most this many distinct reasons, revisions or stations are kept; a row bringing one
    // more is counted as not kept (reasons) or under kOtherKey (revisions, stations).
    static constexpr std::size_t kMaxKeys = 2000;
    // Longer reasons, revisions and station names are cut to this many bytes (whole characters).
    static constexpr std::size_t kMaxKeyBytes = 200;
    static constexpr const char* kOtherKey = "(others)";

    // Rows before `sinceDay` ("YYYY-MM-DD", UTC) are counted as before and left out; empty: all.
    explicit ReportAggregation(std::string sinceDay = std::string());

    void add(const ServiceEntry& entry);
    // The figures of the rows added so far.
    ReportFigures figures() const;

private:
    struct FirstTest {
        std::int64_t time;
        bool passed;
    };
    using TestedTracers = std::unordered_map<std::string, FirstTest>;

    void addTest(const std::string& day, std::int64_t time, const ServiceEntry& entry);
    void closeDay(const std::string& day, const TestedTracers& tracers);

    std::string sinceDay_;
    ReportFigures figures_;
    std::map<std::string, std::size_t> reasons_;
    // The serial numbers tested on the days still open, by day.
    std::map<std::string, TestedTracers> openDays_;
};
