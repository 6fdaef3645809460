#include "tracer/BatterySettings.h"

#include "base/ErrorLog.h"
#include "base/LocalTime.h"
#include "base/VirtualClock.h"
#include "support/Fifo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr std::int16_t kErrLine = 4;

// A program folder with its log, and settings that the loading under test fills.
struct BatteryRig {
    BatteryRig() {
        // Values that are not the defaults, so that a test sees the defaults being set.
        settings = {1, 2, 3, 4, 5};
    }

    void load(const std::string& content) {
        folder.write("Battery.ini", content);
        InitVT3Battery(settings, folder.path(), log, kErrLine);
    }
    void expectValues(float hourly, float wake, float reading, float scale, float capacity) const {
        EXPECT_EQ(settings.BatteryHourlyDrain, hourly);
        EXPECT_EQ(settings.BatteryWakeDrain, wake);
        EXPECT_EQ(settings.BatteryReadingDrain, reading);
        EXPECT_EQ(settings.BatteryWakeScale, scale);
        EXPECT_EQ(settings.BatteryCapacity, capacity);
    }
    void expectDefaults() const { expectValues(0.022f, 6.94E-07f, 1.875E-05f, 1.25f, 48.0f); }
    // The one log entry, or "" when nothing was logged; more than one entry fails the test.
    std::string loggedError() const {
        const std::string text = folder.read("ErrLog.txt");
        if (text.empty()) return "";
        EXPECT_EQ(text.find("Error = "), text.rfind("Error = ")) << text;
        EXPECT_NE(text.find("\tForm = frmControl\tSub = InitVT3Battery\tLine = 4\r\n"),
                  std::string::npos)
            << text;
        const std::size_t from = text.find("Error = ") + 8;
        return text.substr(from, text.find("\r\n", from) - from);
    }

    TempFolder folder;
    VirtualClock clock;
    ClockLocalTime time{clock, 46188.0};
    ErrorLog log{folder.path(), time};
    BatterySettings settings;
};

class BatterySettingsTest : public ::testing::Test, public BatteryRig {};

TEST_F(BatterySettingsTest, WithoutAFileTheDefaultsAreUsedAndTheMissingFileIsLogged) {
    InitVT3Battery(settings, folder.path(), log, kErrLine);
    expectDefaults();
    EXPECT_EQ(loggedError(), "File not found");
}

TEST_F(BatterySettingsTest, ReadsTheFiveValuesAfterTheHeading) {
    const char* files[] = {
        "[Battery]\r\nHourlyDrain=0.03\r\nWakeDrain=1E-06\r\nReadingDrain=2E-05\r\n"
        "WakeScale=1.5\r\nCapacity=50\r\n",
        "[Battery]\nHourlyDrain=0.03\nWakeDrain=1E-06\nReadingDrain=2E-05\nWakeScale=1.5\n"
        "Capacity=50",  // LF line ends, no line end at the very end
        "[Battery],HourlyDrain=0.03,  WakeDrain=1E-06,ReadingDrain=2E-05\r\n"
        "WakeScale=1.5,Capacity=50\r\nanything after the sixth field\r\n",
        "\"[Battery]\"\r\n  \"HourlyDrain=0.03\"\r\n\"WakeDrain=1E-06\" trailing\r\n"
        "\"ReadingDrain=2E-05\",\"WakeScale=1.5\"\r\n\"Capacity, total=50\"\r\n",
    };
    for (const char* content : files) {
        settings = {};
        load(content);
        expectValues(0.03f, 1E-06f, 2E-05f, 1.5f, 50.0f);
        EXPECT_EQ(loggedError(), "") << content;
    }
}

TEST_F(BatterySettingsTest, AFirstValueNotStrictlyBetweenOneAndFiveHundredthsIgnoresTheFile) {
    struct Case {
        const char* first;
        bool taken;
    };
    const Case cases[] = {
        {"0.01", false}, {"0.05", false}, {"0", false},        {"-0.03", false},
        {"", false},     {"1", false},    {"0.0101", true},    {"0.0499", true},
        {"2.2E-2", true},
    };
    for (const Case& c : cases) {
        load(std::string("[Battery]\r\nHourlyDrain=") + c.first +
             "\r\nWakeDrain=1E-06\r\nReadingDrain=2E-05\r\nWakeScale=1.5\r\nCapacity=50\r\n");
        if (c.taken) {
            EXPECT_NEAR(settings.BatteryHourlyDrain, std::stof(c.first), 1e-9) << c.first;
            EXPECT_EQ(settings.BatteryCapacity, 50.0f) << c.first;
        } else {
            expectDefaults();
        }
        EXPECT_EQ(loggedError(), "") << c.first;
    }
}

TEST_F(BatterySettingsTest, AZeroLeavesTheDefault) {
    load("[Battery]\r\nHourlyDrain=0.03\r\nWakeDrain=0\r\nReadingDrain=0\r\nWakeScale=0\r\n"
         "Capacity=0\r\n");
    expectValues(0.03f, 6.94E-07f, 1.875E-05f, 1.25f, 48.0f);
    EXPECT_EQ(loggedError(), "");

    // So do a field without "=" or without a number, and a value too small for a single: the
    // capacity never becomes 0.
    load("[Battery]\r\nHourlyDrain=0.03\r\nWakeDrain\r\nReadingDrain=n/a\r\n\r\nCapacity=1E-50\r\n");
    expectValues(0.03f, 6.94E-07f, 1.875E-05f, 1.25f, 48.0f);
    EXPECT_EQ(loggedError(), "");
}

TEST_F(BatterySettingsTest, NumbersAreReadUpToTheirEndAfterBlanks) {
    load("[Battery]\r\nHourly Drain =   0.025 per hour\r\nWakeDrain=\t-7E-07 Ah\r\n"
         "ReadingDrain= -2.5e-5x\r\nWakeScale=+2.\r\nCapacity = 48.5 mAh = 0.0485 Ah\r\n");
    expectValues(0.025f, -7E-07f, -2.5e-5f, 2.0f, 48.5f);
    EXPECT_EQ(loggedError(), "");
}

TEST_F(BatterySettingsTest, AShortFileKeepsWhatWasReadAndIsLogged) {
    struct Case {
        const char* content;
        float hourly, wake;
    };
    const Case cases[] = {
        {"", 0.022f, 6.94E-07f},
        {"[Battery]\r\n", 0.022f, 6.94E-07f},
        {"[Battery]\r\nHourlyDrain=0.03\r\n", 0.03f, 6.94E-07f},
        {"[Battery]\r\nHourlyDrain=0.03\r\nWakeDrain=1E-06", 0.03f, 1E-06f},
    };
    for (const Case& c : cases) {
        TempFolder fresh;
        ErrorLog freshLog(fresh.path(), time);
        fresh.write("Battery.ini", c.content);
        InitVT3Battery(settings, fresh.path(), freshLog, kErrLine);
        expectValues(c.hourly, c.wake, 1.875E-05f, 1.25f, 48.0f);
        const std::string text = fresh.read("ErrLog.txt");
        EXPECT_EQ(text.find("Error = "), text.rfind("Error = ")) << c.content;
        EXPECT_NE(text.find("Error = Input past end of file\r\n"), std::string::npos) << c.content;
    }
}

TEST_F(BatterySettingsTest, AValueTooLargeForASingleEndsTheLoadingAndIsLogged) {
    load("[Battery]\r\nHourlyDrain=0.03\r\nWakeDrain=1E-06\r\nReadingDrain=1E+39\r\n"
         "WakeScale=1.5\r\nCapacity=50\r\n");
    expectValues(0.03f, 1E-06f, 1.875E-05f, 1.25f, 48.0f);
    EXPECT_EQ(loggedError(), "Overflow");
}

// Only a small regular file is read: a folder, a FIFO (which would hold up the start for good)
// or a device in its place is not opened, and a huge file is not read.
TEST(BatterySettings, OnlyASmallRegularFileIsRead) {
    const struct {
        const char* name;
        std::function<bool(const std::filesystem::path&)> place;
        const char* logged;
    } cases[] = {
        {"folder", [](const auto& p) { return std::filesystem::create_directory(p); },
         "Path/File access error"},
#ifndef _WIN32  // no FIFOs, and no device files to link to
        {"FIFO", [](const auto& p) { return MakeFifo(p); }, "Path/File access error"},
        {"device",
         [](const auto& p) {
             std::filesystem::create_symlink("/dev/null", p);
             return true;
         },
         "Path/File access error"},
#endif
        {"huge file",
         [](const auto& p) {
             std::ofstream(p) << "[Battery]\r\nHourlyDrain=0.03\r\n" << std::string(70000, ' ');
             return true;
         },
         "File too large for a settings file"},
    };
    for (const auto& c : cases) {
        BatteryRig t;
        SCOPED_TRACE(c.name);
        const auto file = t.folder.path() / "Battery.ini";
        ASSERT_TRUE(c.place(file));
        EXPECT_TRUE(ReturnsWithoutBlocking(
            file, [&] { InitVT3Battery(t.settings, t.folder.path(), t.log, kErrLine); }));
        t.expectDefaults();
        EXPECT_EQ(t.loggedError(), c.logged);
    }
}

TEST(ReadFieldValue, TheNumberAtTheStartOfTheTextAfterTheFirstEquals) {
    struct Case {
        const char* field;
        double value;
    };
    const Case cases[] = {
        {"a=1.5", 1.5},         {"a= -2e3x", -2000.0},  {"a=+.5", 0.5},
        {"a=5.", 5.0},          {"a=1e", 1.0},          {"a=1e+", 1.0},
        {"a=1E-07", 1e-7},      {"a=\t 3", 3.0},        {"a=1=2", 1.0},
        {"a==1", 0.0},          {"a=", 0.0},            {"a=-", 0.0},
        {"a=.", 0.0},           {"a=abc", 0.0},         {"no equals 5", 0.0},
        {"a=0x10", 0.0},        {"a=1 000", 1.0},       {"a=007", 7.0},
        {"a=1e-400", 0.0},      {"=2.5", 2.5},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadFieldValue(c.field), c.value) << c.field;
    EXPECT_EQ(ReadFieldValue("a=1e400"), INFINITY);
    EXPECT_EQ(ReadFieldValue("a=-1e400"), -INFINITY);
}

}  // namespace
