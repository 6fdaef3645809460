/*
 * Sorts each row into counters as it arrives: add() drops rows without a time or before the first
 * day, then counts the result, a failure's reason and what a Test or an Upgrade brings. Tests wait
 * by serial number in openDays_ until closeDay() folds them into their day's figures, so the yield
 * depends on the order of rows. figures() closes the open days on a copy, so rows may still be
 * added after it.
 */
#include "report/ReportAggregation.h"

#include "base/CodePage.h"
#include "record/ServiceEntry.h"
#include "report/IsoTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kOpenDays = 2;
constexpr std::size_t kTopReasons = 10;

// The match is exact, including case: "aborted" is lower case, the other three upper, and "pass"
// counts as Other.
RowResult ResultOf(const std::string& result) {
    if (result == "SUCCESS") return RowResult::Success;
    if (result == "PASS") return RowResult::Pass;
    if (result == "FAIL") return RowResult::Fail;
    if (result == "aborted") return RowResult::Aborted;
    return RowResult::Other;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The text as a key: valid UTF-8, trimmed, at most kMaxKeyBytes bytes of whole characters.
std::string Key(const std::string& text) {
    std::string key = Trimmed(CodePage::ValidUtf8(text));
    if (key.size() <= ReportAggregation::kMaxKeyBytes) return key;
    // Steps back from byte 200 over continuation bytes so that no character is split: with a
    // three-byte character at 199 to 201 the cut moves to 199. The ellipsis comes on top of the
    // limit, and long texts alike up to the cut share one key.
    std::size_t cut = ReportAggregation::kMaxKeyBytes;
    while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
    return key.substr(0, cut) + "\u2026";
}

// A figure of the record ("87.5"; a comma is taken as the decimal separator too).
std::optional<double> Number(const std::string& text) {
    std::string t = Trimmed(text);
    if (t.empty()) return std::nullopt;
    std::replace(t.begin(), t.end(), ',', '.');
    char* end = nullptr;
    const double value = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Counts under `key` in a map of at most kMaxKeys keys; a new key past that counts under
// kOtherKey.
template <typename Value>
Value& Slot(std::map<std::string, Value>& map, const std::string& key) {
    const auto found = map.find(key);
    if (found != map.end()) return found->second;
    if (map.size() >= ReportAggregation::kMaxKeys) return map[ReportAggregation::kOtherKey];
    return map[key];
}

}  // namespace

ReportAggregation::ReportAggregation(std::string sinceDay) : sinceDay_(std::move(sinceDay)) {}

void ReportAggregation::add(const ServiceEntry& entry) {
    const std::optional<std::int64_t> time = IsoTimeSeconds(Trimmed(entry.time));
    if (!time) {
        ++figures_.rowsWithoutTime;
        return;
    }
    const std::string day = UtcDayOf(*time);
    if (!sinceDay_.empty() && day < sinceDay_) {
        ++figures_.rowsBefore;
        return;
    }
    ++figures_.rows;
    const RowResult result = ResultOf(Trimmed(entry.result));
    ++figures_.days[day].byResult[static_cast<std::size_t>(result)];

    if (result == RowResult::Fail || result == RowResult::Aborted) {
        ++figures_.failures;
        const std::string reason = Key(entry.reason);
        // Each failure lands either in reasons_ or in reasonsNotKept, so together they add up to
        // failures. An empty reason is a key like any other.
        const auto found = reasons_.find(reason);
        if (found != reasons_.end()) {
            ++found->second;
        } else if (reasons_.size() < kMaxKeys) {
            reasons_[reason] = 1;
        } else {
            ++figures_.reasonsNotKept;
        }
    }

    const std::string operation = Trimmed(entry.operation);
    if (operation == "Test") {
        addTest(day, *time, entry);
        const std::optional<double> battery = Number(entry.batteryRemaining);
        // The range check comes before the cast, as a negative double may have no defined unsigned
        // value. 87.5 goes to bin 8, and min puts 100, which would be bin 10, into bin 9.
        if (battery && *battery >= 0 && *battery <= 100) {
            const auto bin = std::min<std::size_t>(static_cast<std::size_t>(*battery / 10), 9);
            ++figures_.battery[bin];
        } else {
            ++figures_.batteryUnreadable;
        }
    } else if (operation == "Upgrade") {
        const std::string before = Key(entry.firmwareBefore);
        const std::string after = Key(entry.firmwareAfter);
        if (!before.empty()) ++Slot(figures_.revisions, before).first;
        if (!after.empty()) ++Slot(figures_.revisions, after).second;
        if (const std::optional<double> seconds = Number(entry.durationSeconds);
            seconds && *seconds >= 0) {
            std::string station = Key(entry.station);
            if (station.empty()) station = "(no station)";
            DurationFigures& d = Slot(figures_.upgradeDurations, station);
            // The first duration sets both ends, or the initial 0 would stay the shortest; that is
            // why count goes up last. After 30 and 20: shortest 20, longest 30, total 50, mean 25.
            d.shortest = d.count ? std::min(d.shortest, *seconds) : *seconds;
            d.longest = d.count ? std::max(d.longest, *seconds) : *seconds;
            d.total += *seconds;
            ++d.count;
        }
    }
}

void ReportAggregation::addTest(const std::string& day, std::int64_t time,
                                const ServiceEntry& entry) {
    const std::string serial = Trimmed(entry.serialNumber);
    if (serial.empty()) return;
    // With 14 and 15 June open, a test of 13 June is late; with a place still free, an older day
    // may open. The open days are the newest two with tests, not necessarily neighbours.
    const bool closed =
        !openDays_.empty() && day < openDays_.begin()->first && openDays_.size() >= kOpenDays;
    if (closed || (figures_.days[day].firstTests > 0 && openDays_.count(day) == 0)) {
        ++figures_.lateTests;
        return;
    }
    TestedTracers& tracers = openDays_[day];
    const FirstTest test{time, Trimmed(entry.result) == "PASS"};
    const auto [found, inserted] = tracers.emplace(serial, test);
    // Only an earlier time replaces the stored test; at equal times the first to arrive stays.
    // FAIL at 08:00 and PASS at 09:00 leaves the tracer as not passed, in whichever order the two
    // rows come.
    if (!inserted && time < found->second.time) found->second = test;
    while (openDays_.size() > kOpenDays) {
        // closeDay() gets references into the map entry, so the erase has to come after it.
        closeDay(openDays_.begin()->first, openDays_.begin()->second);
        openDays_.erase(openDays_.begin());
    }
}

// Adds to the day's figures, so a second run for the same tracers would count them twice. It
// leaves openDays_ alone, which lets figures() call it while looping over that map.
void ReportAggregation::closeDay(const std::string& day, const TestedTracers& tracers) {
    DayFigures& figures = figures_.days[day];
    figures.firstTests += tracers.size();
    for (const auto& entry : tracers) figures.firstPassed += entry.second.passed ? 1 : 0;
}

ReportFigures ReportAggregation::figures() const {
    ReportAggregation copy = *this;
    for (const auto& [day, tracers] : copy.openDays_) copy.closeDay(day, tracers);
    ReportFigures f = std::move(copy.figures_);

    std::vector<std::pair<std::string, std::size_t>> reasons(reasons_.begin(), reasons_.end());
    const std::size_t top = std::min(kTopReasons, reasons.size());
    // Ties go by text, so reasons with equal counts come out in a fixed order. Only the places
    // that are kept get sorted.
    std::partial_sort(reasons.begin(), reasons.begin() + static_cast<std::ptrdiff_t>(top),
                      reasons.end(), [](const auto& a, const auto& b) {
                          return a.second != b.second ? a.second > b.second : a.first < b.first;
                      });
    reasons.resize(top);
    f.topReasons = std::move(reasons);
    f.distinctReasons = reasons_.size();
    return f;
}
