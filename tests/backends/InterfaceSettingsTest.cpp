/*
 * Checks how Interface.ini becomes settings, and how settings become a driver. The table-driven
 * test writes one file per row, reads it with ReadInterfaceSettings and compares the fields and
 * the log entries: a bad line costs a log entry and is skipped while the rest applies. Tests after
 * it cover a file that is missing, too large or not regular. The last ones go on to CreateDriver
 * and ReadInterfaceDriver, with overrides, refusals and a trace file. The settings file and the
 * log both live in a LogCapture, so a new one is made for each file read.
 */
#include "LogCapture.h"
#include "support/Fifo.h"

#include "link/backends/DriverFactory.h"
#include "link/backends/InterfaceSettings.h"
#include "link/backends/SystemSerialDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Driver = InterfaceSettings::Driver;
using namespace std::string_literals;

struct SettingsCase {
    const char* name;
    // A std::string and not a C string, because one row holds a zero byte in the middle of a
    // value.
    std::string file;
    Driver driver;
    std::uint16_t productIdBase;
    std::string port;
    std::string description;
    // One fragment per expected log entry, in order.
    std::vector<std::string> logged;
    Pacing pacing = Pacing::Standard;
};

class InterfaceSettingsFile : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(InterfaceSettingsFile, AppliesGoodLinesAndLogsEachBadOne) {
    const SettingsCase& c = GetParam();
    LogCapture capture;
    capture.folder.write("Interface.ini", c.file);

    const InterfaceSettings s = ReadInterfaceSettings(capture.folder.path(), capture.log);

    // A key given twice takes its last good value: Driver=serial followed by Driver=auto ends as
    // Auto.
    EXPECT_EQ(s.driver, c.driver);
    // Decimal and hexadecimal are accepted, the latter with 0x or 0X. The largest base that passes
    // in the table is 0xFFF8; 0xFFF9 is refused, although it would fit the 16 bits of the field. A
    // refused value leaves the earlier one in place: 0x6020 followed by zz stays 0x6020.
    EXPECT_EQ(s.productIdBase, c.productIdBase);
    // Section and key names match in any letter case, and blanks and tabs around names and values
    // are dropped. The Port under [Later] does not replace the one under [Interface]. A malformed
    // header such as "[Interface" leaves the current section in force, so the Port=COM9 after it
    // still counts.
    EXPECT_EQ(s.port, c.port);
    // Blanks inside the value and a semicolon within it are kept; a semicolon makes a comment
    // where it is the first thing on a line.
    EXPECT_EQ(s.description, c.description);
    EXPECT_EQ(s.pacing, c.pacing);
    const std::vector<std::string> errors = capture.errors();
    ASSERT_EQ(errors.size(), c.logged.size()) << capture.text();
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_NE(errors[i].find(c.logged[i]), std::string::npos)
            << "entry " << i << ": " << errors[i];
    }
    if (!c.logged.empty()) {
        EXPECT_NE(capture.text().find("Form = Interface\tSub = ReadInterfaceSettings"),
                  std::string::npos);
    }
}

// The expected values not touched by a row's file are the defaults: Auto, 0x6001, empty port and
// description, Standard pacing. The row with control characters uses the s suffix, which keeps the
// zero byte inside its Port value; a plain literal would end the string there. Such characters
// make the line bad, and the log quotes them as \x00, \x1B and \x7F, so a terminal showing the log
// does not act on them.
const SettingsCase kCases[] = {
    {"Empty", "", Driver::Auto, 0x6001, "", "", {}},
    {"EveryKey",
     "[Interface]\nDriver=serial\nProductIdBase=0x6010\nPort=/dev/ttyUSB3\nDescription=Bench cradle\n",
     Driver::Serial, 0x6010, "/dev/ttyUSB3", "Bench cradle", {}},
    {"D2xxAndDecimalBase", "[Interface]\nDriver=d2xx\nProductIdBase=24577\n", Driver::D2xx, 24577,
     "", "", {}},
    {"UpperCaseHex", "[Interface]\nProductIdBase=0XFFF8\n", Driver::Auto, 0xFFF8, "", "", {}},
    {"AutoExplicit", "[Interface]\nDriver=serial\nDriver=auto\n", Driver::Auto, 0x6001, "", "", {}},
    {"CommentsBlanksCrLfAndCase",
     "\xEF\xBB\xBF; interface settings\r\n\r\n  [ interface ]  \r\n  ; a comment\r\n"
     "  DRIVER = Serial  \r\n\tport\t=\tCOM4\r\n",
     Driver::Serial, 0x6001, "COM4", "", {}},
    {"DescriptionKeepsInnerBlanksAndSemicolons",
     "[Interface]\nDescription=  CALDRIX  VTRX ; radio  \n", Driver::Auto, 0x6001, "",
     "CALDRIX  VTRX ; radio", {}},
    {"OtherSectionsIgnored",
     "[Other]\nDriver=d2xx\nWhatever=1\n[Interface]\nPort=/dev/pts/7\n[Later]\nPort=x\n",
     Driver::Auto, 0x6001, "/dev/pts/7", "", {}},
    {"BadLinesSkippedRestApplies",
     "[Interface]\nDriver=serial\nthis is not a setting\nPort=/dev/ttyUSB1\n=orphan value\n",
     Driver::Serial, 0x6001, "/dev/ttyUSB1", "",
     {"line 3 skipped: malformed line \"this is not a setting\"",
      "line 5 skipped: malformed line \"=orphan value\""}},
    {"BadValuesKeepDefaults",
     "[Interface]\nDriver=usb\nProductIdBase=0x\nProductIdBase=12ab\nProductIdBase=0x10000\n"
     "ProductIdBase=0xFFF9\nProductIdBase=-1\nProductIdBase=\n",
     Driver::Auto, 0x6001, "", "",
     {"invalid Driver \"usb\"", "invalid ProductIdBase \"0x\"", "invalid ProductIdBase \"12ab\"",
      "invalid ProductIdBase \"0x10000\"", "invalid ProductIdBase \"0xFFF9\"",
      "invalid ProductIdBase \"-1\"", "invalid ProductIdBase \"\""}},
    {"BadValueDoesNotUndoEarlierGoodOne",
     "[Interface]\nProductIdBase=0x6020\nProductIdBase=zz\n", Driver::Auto, 0x6020, "", "",
     {"invalid ProductIdBase \"zz\""}},
    {"UnknownKeyAndBadSection",
     "[Interface]\nBaud=9600\n[Interface\nPort=COM9\n", Driver::Auto, 0x6001, "COM9", "",
     {"unknown key \"Baud\"", "malformed section header \"[Interface\""}},
    {"PacingAnyCaseLastOneApplies", "[Interface]\nPacing=standard\nPACING = Fast\n", Driver::Auto,
     0x6001, "", "", {}, Pacing::Fast},
    {"UnknownPacingKeepsTheEarlierValue", "[Interface]\nPacing=fast\nPacing=quick\nPacing=\n",
     Driver::Auto, 0x6001, "", "",
     {"invalid Pacing \"quick\" (standard or fast)", "invalid Pacing \"\""}, Pacing::Fast},
    {"KeyBeforeAnySection", "Driver=serial\n[Interface]\nPort=COM2\n", Driver::Auto, 0x6001,
     "COM2", "", {"\"Driver=serial\" is outside the [Interface] section"}},
    {"ControlCharactersRefusedAndQuotedVisibly",
     "[Interface]\nPort=/dev/tty\0USB0\nDescription=VANTO\x1b[2J\nPort=COM3\nDriver=ser\x7fial\n"s,
     Driver::Auto, 0x6001, "COM3", "",
     {"line 2 skipped: control character in the value of Port \"/dev/tty\\x00USB0\"",
      "line 3 skipped: control character in the value of Description \"VANTO\\x1B[2J\"",
      "line 5 skipped: control character in the value of Driver \"ser\\x7Fial\""}},
};

INSTANTIATE_TEST_SUITE_P(kCases, InterfaceSettingsFile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InterfaceSettings, MissingFileGivesDefaultsWithoutLogEntry) {
    LogCapture capture;
    const InterfaceSettings s = ReadInterfaceSettings(capture.folder.path(), capture.log);
    EXPECT_EQ(s.driver, Driver::Auto);
    EXPECT_EQ(s.productIdBase, 0x6001);
    EXPECT_TRUE(s.port.empty());
    EXPECT_TRUE(s.description.empty());
    // Not even the log file is created: having no settings file is a normal state, unlike having
    // one that cannot be read.
    EXPECT_FALSE(capture.folder.exists("ErrLog.txt"));
}

// [Records] names the records database; its other keys are noted, and [Interface] still applies.
TEST(InterfaceSettings, TheRecordsSectionNamesTheDatabase) {
    LogCapture capture;
    capture.folder.write("Interface.ini",
                         "[Interface]\nPacing=fast\n[records]\n"
                         "Database = postgresql://line@records.example/tracer?sslmode=require\n"
                         "Table=x\n");
    const InterfaceSettings s = ReadInterfaceSettings(capture.folder.path(), capture.log);
    // The line is split at its first equals sign, so the one in sslmode=require stays part of the
    // value.
    EXPECT_EQ(s.recordsDatabase, "postgresql://line@records.example/tracer?sslmode=require");
    EXPECT_EQ(s.pacing, Pacing::Fast);
    const std::vector<std::string> errors = capture.errors();
    ASSERT_EQ(errors.size(), 1u) << capture.text();
    EXPECT_NE(errors[0].find("unknown key \"Table\" in [Records]"), std::string::npos) << errors[0];
}

TEST(InterfaceSettings, ABadLineIsQuotedShortAndOnlyAFewDozenGetAnEntry) {
    LogCapture capture;
    std::string file = "[Interface]\n";
    file += "Port=" + std::string(3000, 'x') + "\x01\n";  // a value of 3001 bytes
    for (int i = 0; i < 999; ++i) file += "nonsense " + std::to_string(i) + "\n";
    // Comes long after the last line that gets its own entry and still applies: the limit is on
    // logging, not on reading.
    file += "Port=/dev/ttyUSB4\n";
    capture.folder.write("Interface.ini", file);

    const InterfaceSettings s = ReadInterfaceSettings(capture.folder.path(), capture.log);

    EXPECT_EQ(s.port, "/dev/ttyUSB4");
    const std::vector<std::string> errors = capture.errors();
    ASSERT_EQ(errors.size(), 31u);
    // A long value is quoted up to 200 bytes, followed by its full size, here 3000 letters and one
    // control byte.
    EXPECT_EQ(errors[0], "Interface.ini line 2 skipped: control character in the value of Port \"" +
                             std::string(200, 'x') + "... (3001 bytes)\"");
    EXPECT_EQ(errors[29], "Interface.ini line 31 skipped: malformed line \"nonsense 28\"");
    EXPECT_EQ(errors[30], "Interface.ini: 970 more lines skipped without an entry of their own");
    for (const std::string& e : errors) EXPECT_LE(e.size(), 300u) << e;
}

// Something in the file's place that is not a small regular file: the defaults and one entry,
// without blocking on a FIFO or reading a device without end.
TEST(InterfaceSettings, OnlyASmallRegularFileIsRead) {
    struct Case {
        const char* name;
        std::function<bool(const std::filesystem::path&)> place;
        const char* logged;
    };
    const Case cases[] = {
#ifndef _WIN32  // no FIFOs, and no device files to link to
        {"FIFO", [](const std::filesystem::path& p) { return MakeFifo(p); },
         "Interface.ini is not a regular file; the defaults apply."},
        {"device",
         [](const std::filesystem::path& p) {
             std::filesystem::create_symlink("/dev/null", p);
             return true;
         },
         "Interface.ini is not a regular file; the defaults apply."},
#endif
        {"folder", [](const std::filesystem::path& p) { return std::filesystem::create_directory(p); },
         "Interface.ini is not a regular file; the defaults apply."},
        {"huge file",
         [](const std::filesystem::path& p) {
             // The content is valid, a setting followed by a long comment, and its size alone
             // makes it unacceptable. Driver staying at Auto below shows that the part before the
             // limit was not applied either.
             std::ofstream(p) << "[Interface]\nDriver=d2xx\n" << std::string(70000, ';') << "\n";
             return true;
         },
         "Interface.ini is too large; the defaults apply."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        const std::filesystem::path file = capture.folder.path() / "Interface.ini";
        ASSERT_TRUE(c.place(file));
        InterfaceSettings s;
        // Opening a FIFO for reading normally waits for a writer, and here there is none, so the
        // read runs inside a helper that reports whether it came back.
        EXPECT_TRUE(ReturnsWithoutBlocking(
            file, [&] { s = ReadInterfaceSettings(capture.folder.path(), capture.log); }));
        EXPECT_EQ(s.driver, Driver::Auto);
        EXPECT_NE(s.fileError, FileReadError::None);
        EXPECT_EQ(capture.errors(), std::vector<std::string>{c.logged}) << capture.text();
    }
}

TEST(InterfaceSettings, LogEntryCarriesTheFileLineNumber) {
    LogCapture capture;
    capture.folder.write("Interface.ini", "[Interface]\n\n\n\nDriver=nope\n");
    ReadInterfaceSettings(capture.folder.path(), capture.log);
    EXPECT_NE(capture.text().find("Line = 5"), std::string::npos) << capture.text();
}

TEST(DriverFactory, SerialWithConfiguredPortListsOnlyThatPort) {
    LogCapture capture;
    InterfaceSettings settings;
    settings.driver = Driver::Serial;
    // No such device has to exist for the listing: the configured port counts as one device,
    // described by the configured text.
    settings.port = "/dev/does-not-exist-tracer";
    settings.description = "Bench cradle";
    auto driver = CreateDriver(settings, capture.log);
    ASSERT_NE(dynamic_cast<SystemSerialDriver*>(driver.get()), nullptr);

    std::uint32_t count = 99;
    ASSERT_EQ(driver->FT_ListDevicesCount(count), ft::OK);
    EXPECT_EQ(count, 1u);
    char description[256] = {};
    ASSERT_EQ(driver->FT_ListDevicesByIndex(0, description), ft::OK);
    EXPECT_STREQ(description, "Bench cradle");
}

// The windows take a file that cannot be read as the defaults (its log entry says why); the
// command line refuses it.
TEST(ReadInterfaceDriver, AnUnreadableFileMeansTheDefaultsUnlessRefused) {
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "defaults");
        LogCapture capture;
        // A folder of that name makes the file unreadable without relying on permissions, which
        // some users, such as root, bypass.
        std::filesystem::create_directory(capture.folder.path() / "Interface.ini");
        InterfaceOverrides overrides;
        overrides.refuseUnreadableFile = refuse;
        const InterfaceDriver installed =
            ReadInterfaceDriver(capture.folder.path(), capture.log, overrides);
        // The settings report the failure in both rounds; just the refusal turns it into an error
        // and leaves the driver null.
        EXPECT_EQ(installed.settings.fileError, FileReadError::NotRegular);
        EXPECT_EQ(installed.error, refuse ? InterfaceError::UnreadableFile : InterfaceError::None);
        EXPECT_EQ(installed.driver != nullptr, !refuse);
        EXPECT_NE(capture.text().find("Interface.ini"), std::string::npos) << capture.text();
    }
}

TEST(ReadInterfaceDriver, OverridesTakeThePlaceOfTheFilesPort) {
    struct Case {
        const char* name;
        std::string file;
        InterfaceOverrides overrides;
        InterfaceError error;
    };
    const Case cases[] = {
        {"port and description", "[Interface]\nPort=/dev/file-port\n",
         {"/dev/does-not-exist-tracer", "Bench cradle"}, InterfaceError::None},
        {"description of the file's port",
         "[Interface]\nDriver=serial\nPort=/dev/does-not-exist-tracer\n",
         {std::nullopt, "Bench cradle"}, InterfaceError::None},
        {"port on the vendor library", "[Interface]\nDriver=d2xx\n", {"/dev/ttyUSB0", {}},
         InterfaceError::PortNeedsSerialDriver},
        {"description without a port", "[Interface]\nDriver=serial\n", {{}, "Bench cradle"},
         InterfaceError::DescriptionWithoutPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        capture.folder.write("Interface.ini", c.file);
        const InterfaceDriver installed =
            ReadInterfaceDriver(capture.folder.path(), capture.log, c.overrides);
        EXPECT_EQ(installed.error, c.error);
        if (c.error != InterfaceError::None) {
            EXPECT_EQ(installed.driver, nullptr);
            continue;
        }
        ASSERT_NE(installed.driver, nullptr);
        // The first case names no driver in its file: the port override is enough to settle Auto
        // as Serial.
        EXPECT_EQ(installed.settings.driver, Driver::Serial);
        std::uint32_t count = 99;
        ASSERT_EQ(installed.driver->FT_ListDevicesCount(count), ft::OK);
        EXPECT_EQ(count, 1u);
        char description[256] = {};
        ASSERT_EQ(installed.driver->FT_ListDevicesByIndex(0, description), ft::OK);
        EXPECT_STREQ(description, "Bench cradle");
        // In the first case this is the override in place of /dev/file-port, in the second the
        // file's own port, which a description alone leaves untouched.
        EXPECT_EQ(installed.settings.port, "/dev/does-not-exist-tracer");
    }
}

#ifndef _WIN32
TEST(DriverFactory, AutoIsTheSerialDriverHere) {
    LogCapture capture;
    auto driver = CreateDriver(InterfaceSettings{}, capture.log);
    EXPECT_NE(dynamic_cast<SystemSerialDriver*>(driver.get()), nullptr);
}
#endif

}  // namespace

namespace {

// Trace= puts the window's driver behind a trace writer, its file beside Interface.ini; one that
// cannot be written leaves the driver untraced with a log entry. The command line applies it
// itself.
TEST(ReadInterfaceDriver, TraceWritesTheWindowsDriverCallsBesideTheSettings) {
    struct Case {
        const char* name;
        std::string trace;
        // Set for a caller that writes the trace itself; the path is still reported in the
        // settings, but no file is made here.
        bool leftToCaller;
        bool written;
    };
    for (const Case& c : {Case{"traced", "trace.jsonl", false, true},
                          Case{"left to the command line", "trace.jsonl", true, false},
                          Case{"cannot be written", "no-such-folder/trace.jsonl", false, false}}) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        capture.folder.write("Interface.ini", "[Interface]\nDriver=serial\nPort=/dev/does-not-exist-tracer\n"
                                              "Trace=" + c.trace + "\n");
        InterfaceOverrides overrides;
        overrides.traceLeftToCaller = c.leftToCaller;
        const InterfaceDriver installed = ReadInterfaceDriver(capture.folder.path(), capture.log, overrides);
        // The settings hold the full path, joined to the folder of Interface.ini, in all three
        // cases, even where no trace gets written.
        EXPECT_EQ(installed.settings.trace, (capture.folder.path() / c.trace).u8string());
        ASSERT_NE(installed.driver, nullptr);
        std::uint32_t count = 0;
        ASSERT_EQ(installed.driver->FT_ListDevicesCount(count), ft::OK);
        EXPECT_EQ(count, 1u);

        const bool exists = std::filesystem::exists(capture.folder.path() / c.trace);
        EXPECT_EQ(exists, c.written);
        if (c.written) {
            // Read while installed still holds the driver, so the header and the call have to be
            // in the file before the driver is destroyed.
            const std::string text = capture.folder.read(c.trace);
            // 24577 is the default product ID base 0x6001 in decimal.
            const std::string header =
                "{\"trace\":\"tracer wire trace\",\"program\":\"window\",\"version\":\"" +
                ProgramVersionText() + "\",\"product_id_base\":24577,\"pacing\":\"standard\"}\n";
            EXPECT_EQ(text.substr(0, header.size()), header);
            EXPECT_NE(text.find("\"call\":\"FT_ListDevicesCount\",\"args\":[],\"status\":0,\"count\":1}\n",
                                header.size()),
                      std::string::npos)
                << text;
        }
        // Just the case with the missing folder logs this; leaving the trace to the caller is not
        // a failure.
        const bool logged = capture.text().find("cannot be written") != std::string::npos;
        EXPECT_EQ(logged, std::string(c.name) == "cannot be written") << capture.text();
    }
}

}  // namespace
