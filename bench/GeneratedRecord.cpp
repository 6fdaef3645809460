/*
 * Makes up a service record that comes out the same on each run, since one generator with a fixed
 * seed drives the random choices. Each day first gets a share of a running total, and each row
 * then takes an evenly spaced place along that total, so times rise without sorting. The operation
 * and station drawn for a row steer its remaining fields. ServiceRecord writes the first row and
 * formats the others, which go straight into one open stream.
 */
#include "GeneratedRecord.h"

#include "record/ServiceRecord.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Weighted {
    const char* text;
    int weight;
};

// Draws a number below the sum of the weights and takes each weight off it until the rest fits.
// With 50, 30, 15 and 5, a draw of 85 becomes 35, then 5, and picks the third text. The weights
// must add up to at least 1, so the list cannot be empty.
const char* Pick(std::mt19937& random, const std::vector<Weighted>& choices) {
    int total = 0;
    for (const Weighted& c : choices) total += c.weight;
    int at = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const Weighted& c : choices) {
        if (at < c.weight) return c.text;
        at -= c.weight;
    }
    return choices.back().text;
}

const std::vector<Weighted> kTestFailures = {
    {"failed: No Data Logged by Tracer.", 30},
    {"failed: Data Corruption detected in Tracer.", 12},
    {"failed: Please check the battery condition and try again.", 20},
    {"failed: No Response from Tracer.", 9},
    {"failed: Tracer is either the wrong type or has communication problems.", 6},
    {"failed: Header Corruption detected in this Tracer.", 4},
};
const std::vector<Weighted> kUpgradeFailures = {
    {"failed: Firmware did not verify properly.", 8},
    {"failed: Tracer did not reboot properly.", 5},
    {"failed: Tracer memory backup FAILED!  Firmware Load aborted!", 3},
    {"failed: Tracer did not test successfully after firmware load.", 7},
    {"failed: No Response to Load Program Parameters Command.", 2},
};
const std::vector<Weighted> kAborts = {
    {"aborted: Acquiring Data...", 6},
    {"interrupted: Loading firmware...", 3},
    {"aborted: No Caldrix USB Devices Found!", 2},
};

std::string Time(int day, double secondOfDay) {
    // Day 0 is 2026-06-30 minus (days - 1); dates are counted from 2026-01-01 (day of year).
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Takes off whole months until the rest fits: day 180 loses 31, 28, 31, 30 and 31, which
    // leaves 29 in month 5, printed as 06-30. The table covers days 0 to 364.
    int month = 0;
    while (day >= monthDays[month]) day -= monthDays[month++];
    const int s = static_cast<int>(secondOfDay);
    char text[64];
    std::snprintf(text, sizeof text, "2026-%02d-%02dT%02d:%02d:%02dZ", month + 1, day + 1, s / 3600,
                  s / 60 % 60, s % 60);
    return text;
}

}  // namespace

bool WriteGeneratedRecord(const std::filesystem::path& file, std::size_t rows, int days,
                          std::string& error) {
    // Old rows must go first, because the stream below adds to the end of the file.
    std::filesystem::remove(file);
    const ServiceRecord record(file);
    std::mt19937 random(27);
    const char* const stations[] = {"LINE-1", "LINE-2",    "LINE-3",
                                    "LINE-4", "SERVICE-1", "SERVICE-2"};
    const int lastDay = 180;  // 2026-06-30 as the day of the year counted from 0
    std::ofstream out;
    std::uniform_real_distribution<double> unit(0, 1);
    // Each day's share of the rows: a weekday about the same as another, a weekend day little.
    std::vector<double> dayEnds;
    double total = 0;
    for (int d = 0; d < days; ++d) {
        // 0 is Monday: the last day gives (180 + 3) % 7 = 1, a Tuesday, and 5 and 6 are the
        // weekend.
        const int weekday = (lastDay - days + 1 + d + 3) % 7;  // 2026-01-01 was a Thursday
        total += weekday >= 5 ? 0.15 : 0.8 + 0.4 * unit(random);
        dayEnds.push_back(total);
    }
    std::size_t dayIndex = 0;
    std::normal_distribution<double> battery(72, 18);
    for (std::size_t i = 0; i < rows; ++i) {
        // The half step keeps each place strictly inside the total. With 23 rows over shares of
        // 1.0 and 0.15, places are 0.05 apart, so 20 rows fall on the first day and 3 on the
        // second.
        const double at = (static_cast<double>(i) + 0.5) / static_cast<double>(rows) * total;
        while (dayIndex + 1 < dayEnds.size() && at >= dayEnds[dayIndex]) ++dayIndex;
        const double dayStart = dayIndex ? dayEnds[dayIndex - 1] : 0;
        const int day = lastDay - days + 1 + static_cast<int>(dayIndex);
        const double within = (at - dayStart) / (dayEnds[dayIndex] - dayStart);
        const int station = static_cast<int>(unit(random) * 6);
        ServiceEntry e;
        e.time = Time(day, 6 * 3600 + within * 12 * 3600);
        e.station = stations[station];
        e.programVersion = "1.0.1";
        e.serialNumber = "VT3" + std::to_string(10000 + static_cast<int>(unit(random) * 4000));
        e.tracerType = "VT3";
        e.firmwareBefore = Pick(random, {{"P", 50}, {"R", 30}, {"S", 15}, {"N", 5}});
        e.operation =
            Pick(random,
                 station < 4
                     ? std::vector<Weighted>{{"Test", 60}, {"Upgrade", 25}, {"Identify", 15}}
                     : std::vector<Weighted>{
                           {"Identify", 45}, {"Test", 30}, {"Upgrade", 15}, {"Restore Comm", 10}});
        // One roll is held against rising limits: in a test, 0.90 is past 0.86 but under 0.97, so
        // it is a FAIL. That makes 86 % PASS, 11 % FAIL and 3 % aborted.
        const double roll = unit(random);
        if (e.operation == std::string("Test")) {
            e.result = roll < 0.86 ? "PASS" : roll < 0.97 ? "FAIL" : "aborted";
            e.reason = e.result == "PASS"   ? "passed: Test Passed."
                       : e.result == "FAIL" ? Pick(random, kTestFailures)
                                            : Pick(random, kAborts);
            e.readings = std::to_string(100 + static_cast<int>(unit(random) * 500));
            e.durationSeconds = std::to_string(40 + static_cast<int>(unit(random) * 30)) + ".0";
        } else if (e.operation == std::string("Upgrade")) {
            e.result = roll < 0.88 ? "PASS" : roll < 0.95 ? "FAIL" : "aborted";
            e.firmwareAfter = e.result == "aborted" ? e.firmwareBefore : "S";
            e.reason = e.result == "PASS"   ? "passed: Test Passed."
                       : e.result == "FAIL" ? Pick(random, kUpgradeFailures)
                                            : Pick(random, kAborts);
            e.hexFile = "VT3_S.hex";
            e.hexSize = "71702";
            // LINE-2, LINE-4 and SERVICE-2 run fast pacing.
            const double base = station % 2 ? 118 : 175;
            e.durationSeconds = std::to_string(static_cast<int>(base + unit(random) * 25)) + ".5";
        } else {
            e.result = roll < 0.96 ? "SUCCESS" : roll < 0.99 ? "FAIL" : "aborted";
            e.reason = e.result == "SUCCESS" ? "succeeded: Tracer Identified."
                       : e.result == "FAIL"  ? "failed: No Response from Tracer."
                                             : "aborted: No Caldrix USB Devices Found!";
            e.durationSeconds = "3.5";
        }
        // The bell curve reaches past both ends of the scale; about 6 draws in 100 lie above 100
        // and are held there.
        e.batteryRemaining =
            std::to_string(std::max(1, std::min(100, static_cast<int>(battery(random))))) + ".0";
        if (i == 0) {
            // The first row through the record itself: the byte order mark and the header.
            if (!record.append(e, error)) return false;
            // Opened only after the record has written its part, and in append mode, so that the
            // header stays in front.
            out.open(file, std::ios::binary | std::ios::app);
            if (!out) {
                error = file.u8string() + " cannot be written";
                return false;
            }
            continue;
        }
        out << record.row(e);
    }
    // A failed write leaves the stream in a failed state, so one check after the flush covers all
    // the streamed rows. With no rows the stream was never opened, hence the test on rows.
    out.flush();
    if (rows > 0 && !out) {
        error = file.u8string() + " cannot be written";
        return false;
    }
    return true;
}
