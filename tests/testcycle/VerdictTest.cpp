#include "CycleRig.h"
#include "testcycle/Verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kReadingLine = "\r\nReading Tracer VT300123...";

std::string Rows(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\r\n";
    return text;
}

void ExpectPass(CycleRig& rig) {
    EXPECT_EQ(rig.result(), "PASS");
    EXPECT_EQ(rig.panel.resultColour(), colours::kGreen);
    EXPECT_FALSE(rig.panel.timerEnabled());
    EXPECT_TRUE(rig.panel.isEnabled(Button::TestTracer));
    EXPECT_TRUE(rig.panel.isEnabled(Button::IdentifyTracer));
    EXPECT_TRUE(rig.panel.isEnabled(Button::Exit));
    EXPECT_EQ(rig.panel.focus, Button::TestTracer);
    EXPECT_EQ(rig.operatorState().TestStep, 11);
    EXPECT_TRUE(rig.operatorState().TestPassed);
    EXPECT_EQ(rig.operatorState().ErrLine, 11);
    EXPECT_EQ(rig.operatorState().ReadResult, 0);
    EXPECT_FALSE(rig.panel.busy);
}

void ExpectFail(CycleRig& rig) {
    EXPECT_EQ(rig.result(), "FAIL");
    EXPECT_EQ(rig.panel.resultColour(), colours::kRed);
    EXPECT_FALSE(rig.panel.timerEnabled());
    EXPECT_TRUE(rig.panel.isEnabled(Button::TestTracer));
    EXPECT_EQ(rig.panel.focus, Button::TestTracer);
    EXPECT_EQ(rig.operatorState().TestStep, 10);
    EXPECT_FALSE(rig.operatorState().TestPassed);
    EXPECT_FALSE(rig.panel.busy);
}

TEST(Verdict, PassWithOneChannel) {
    CycleRig rig;
    rig.runCycle();
    EXPECT_EQ(rig.status(), "Acquired Readings:\r\n" +
                                Rows({"22.50°C", "22.50°C", "22.51°C"}) +
                                "\r\nBattery Remaining: 72.0 %\r\nFirmware Revision: P\r\n");
    EXPECT_EQ(rig.caption(), "VT300123 Results:");
    ExpectPass(rig);
    EXPECT_EQ(rig.info().ReadingCount, 3) << "the table shows at most three readings";
}

TEST(Verdict, PassRowsOfEveryVariant) {
    struct Case {
        const char* scenario;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"two-channel-temperature",
         {"22.50°C\t23.00°C", "22.50°C\t23.00°C", "22.51°C\t22.99°C"}},
        {"humidity", {"22.00°C\t50.15% RH", "23.00°C\t50.14% RH", "24.00°C\t50.13% RH"}},
        {"pressure", {"23.00°C\t14.71 PSIA", "23.00°C\t14.71 PSIA", "23.00°C\t14.71 PSIA"}},
        // Variant 5 names no second quantity: the first value only, without a tab.
        {"ma-v-input", {"0.00°C", "0.00°C", "0.00°C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        CycleRig rig(c.scenario);
        rig.runCycle();
        ExpectPass(rig);
        const std::string table =
            "Acquired Readings:\r\n" + Rows(c.rows) + "\r\nBattery Remaining: ";
        EXPECT_EQ(rig.status().substr(0, table.size()), table);
    }
}

TEST(Verdict, ReadingsAreLimitedInPlace) {
    // A second temperature far below the display range shows and stays as -100.
    CycleRig rig("two-channel-temperature");
    rig.tracer().setRawSource([](int channel, std::uint32_t) -> std::uint16_t {
        return channel == 0 ? 25000 : 65400;  // a thermistor count near full scale: -117 degrees
    });
    rig.runCycle();
    ExpectPass(rig);
    EXPECT_NE(rig.status().find("22.50°C\t-100.00°C\r\n"), std::string::npos) << rig.status();
    EXPECT_EQ(rig.station.header.Readings1[0], -100.0f);
}

// The tracer's log replaced before the read-back: `count` readings of 22.5 degrees.
void SetLog(CycleRig& rig, int count) {
    SimTracer& t = rig.tracer();
    t.setLoggingEnabled(false);
    auto& m = t.memory();
    for (int i = 0; i < count; ++i) {
        m[SimTracer::kLogAddress + 2 * i] = 25000 & 0xFF;
        m[SimTracer::kLogAddress + 2 * i + 1] = 25000 >> 8;
    }
    m[SimTracer::kLoggedBytesOffset] = static_cast<std::uint8_t>(2 * count);
    m[SimTracer::kLoggedBytesOffset + 1] = 0;
}

TEST(Verdict, BetweenOneAndFifteenReadings) {
    struct Case {
        int logged;
        std::size_t rows;  // 0: FAIL
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{5, 3}, Case{15, 3}, Case{16, 0},
                         Case{40, 0}}) {
        SCOPED_TRACE(c.logged);
        CycleRig rig;
        rig.cycle.StartClick();
        rig.runThroughStep(9);
        SetLog(rig, c.logged);
        rig.runUntilStopped();
        if (c.rows == 0) {
            ExpectFail(rig);
            EXPECT_EQ(rig.info().ReadingCount, 0) << "16 or more count as no data";
            const std::string reason = "\r\nNo Data Logged by Tracer.\r\nAborting Test.";
            EXPECT_NE(rig.status().find(kReadingLine + reason), std::string::npos);
        } else {
            ExpectPass(rig);
            EXPECT_EQ(rig.info().ReadingCount, static_cast<std::int32_t>(c.rows));
            const std::string table = "Acquired Readings:\r\n" +
                                      Rows(std::vector<std::string>(c.rows, "22.50°C")) + "\r\n";
            EXPECT_EQ(rig.status().substr(0, table.size()), table);
        }
    }
}

TEST(Verdict, FailReasons) {
    struct Case {
        const char* name;
        const char* scenario;
        std::function<void(CycleRig&)> beforeReadBack;
        std::string reason;  // empty: no reason line and no "Aborting Test."
        std::int16_t readResult;
        std::size_t logReads;
    };
    const Case cases[] = {
        {"header read silent twice", "healthy",
         [](CycleRig& r) { r.cradle.setTracerPresent(false); },
         "Data Corruption detected in Tracer.", 3, 0},
        {"a sibling model answers", "healthy",
         [](CycleRig& r) { r.tracer().setSiblingVt4(true); }, "", 42, 0},
        {"header corrupt at the read-back", "healthy",
         [](CycleRig& r) { r.tracer().memory()[40] = ' '; },
         "Header Corruption detected in this Tracer.", 4, 0},
        {"nothing logged", "no-logging", nullptr, "No Data Logged by Tracer.", 2, 0},
        {"far too many readings", "too-many-readings", nullptr, "No Data Logged by Tracer.", 0, 1},
        {"download short", "short-download", nullptr, "No Data Logged by Tracer.", 2, 4},
        {"download garbled", "garbled-download", nullptr, "No Response from Tracer.", 1, 4},
        // The decoding breaks off: a term count past the sixteen coefficients.
        {"decoder failure", "healthy", [](CycleRig& r) { r.tracer().memory()[95] = 16; },
         "No Response from Tracer.", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CycleRig rig(c.scenario);
        rig.cycle.StartClick();
        rig.runThroughStep(9);
        const double readBackStart = rig.clock.now();
        if (c.beforeReadBack) c.beforeReadBack(rig);
        rig.runUntilStopped();

        ExpectFail(rig);
        EXPECT_EQ(rig.operatorState().ReadResult, c.readResult);
        const std::string serial = rig.info().SerialNumber;
        const std::string ending =
            kReadingLine + (c.reason.empty() ? "" : "\r\n" + c.reason + "\r\nAborting Test.");
        const std::string status = rig.status();
        ASSERT_GE(status.size(), ending.size());
        EXPECT_EQ(status.substr(status.size() - ending.size()), ending);
        EXPECT_EQ(rig.caption(), serial + " Results:");
        const auto logReads = rig.frames(frames::IsLogRead);
        EXPECT_EQ(logReads.size(), c.logReads);
        // A failed read is repeated once, a second later. A download retries its request
        // after 0.25 s itself and waits 1 s before its first request.
        std::vector<SimCradle::WireWrite> headerReads;
        for (const auto& w : rig.frames(frames::IsHeaderRead)) {
            if (w.time >= readBackStart) headerReads.push_back(w);
        }
        if (headerReads.size() == 4) {
            EXPECT_GE(headerReads[2].time - headerReads[1].time, 1.0);
        }
        if (logReads.size() == 4) {
            EXPECT_GE(logReads[2].time - logReads[1].time, 0.25 + 1.0 + 1.0);
        }
    }
}

TEST(Verdict, HourglassWhileReading) {
    CycleRig rig;
    rig.cycle.StartClick();
    rig.runThroughStep(9);
    std::vector<bool> busy;
    for (double t = rig.clock.now(); t < rig.clock.now() + 3.0; t += 0.02) {
        rig.clock.schedule(t, [&rig, &busy] { busy.push_back(rig.panel.busy); });
    }
    rig.runUntilStopped();
    ExpectPass(rig);
    EXPECT_NE(std::find(busy.begin(), busy.end(), true), busy.end());
    EXPECT_FALSE(busy.back());
}

TEST(Verdict, ReasonTable) {
    struct Case {
        std::int16_t readResult;
        std::int32_t readings;
        const char* reason;
    };
    const Case cases[] = {
        {0, 0, "No Data Logged by Tracer."},     {0, 1, ""},
        {1, 3, "No Response from Tracer."},      {2, 3, "No Data Logged by Tracer."},
        {3, 3, "Data Corruption detected in Tracer."},
        {4, 3, "Header Corruption detected in this Tracer."},
        {5, 3, ""}, {7, 0, ""}, {42, 3, ""}, {-1, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readResult);
        EXPECT_EQ(FailReason(c.readResult, c.readings), c.reason);
    }
}

}  // namespace
