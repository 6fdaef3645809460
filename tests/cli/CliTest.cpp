/*
 * Runs the command line inside the test process: RunCli hands CliMain string streams and a
 * temporary folder as the program's own, and the tests compare the returned status, the two output
 * texts and the files left in that folder. JSON output goes through JsonLines, plain text mostly
 * through Contains. Runs that share a folder see each other's files, so a run that records or
 * traces something must come before the history or replay run that reads it. The trace tests
 * replay fresh, stored and edited traces, and one test drives ReplayedLocalTime directly with a
 * virtual clock.
 */
#include "base/VirtualClock.h"
#include "cli/CliMain.h"
#include "cli/CliTrace.h"
#include "support/HexFiles.h"
#include "support/Occurrences.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <algorithm>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one call of CliMain left behind. The status starts at -1, a value no test here expects, so
// it cannot pass for a real exit status.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Makes new streams for each call, so the texts of two runs never mix, while the files in the
// folder stay for the next run. The input is a string, not a terminal, and is at its end at once
// when the caller gives none.
CliRun RunCli(const TempFolder& folder, std::vector<std::string> args, const std::string& input = "") {
    std::ostringstream out, err;
    std::istringstream in(input);
    CliRun run;
    run.status = CliMain(args, out, err, in, folder.path());
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Parses each line on its own. A blank line or stray plain text makes the parser throw and fails
// the test, so each use also checks that the output held nothing but JSON. Empty output gives an
// empty list, which callers must rule out before they call back() or count from the end.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> events;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) events.push_back(nlohmann::json::parse(line));
    return events;
}

// A plain, case-sensitive search. Callers put a line feed before or after the part where it has to
// begin or end a line.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// GoogleTest builds a new fixture for each test, so a test starts with its own folder while the
// runs within it share that folder. Tests whose cases would disturb one another make a further
// TempFolder for each case.
class CliTest : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(CliTest, IdentifyPrintsTheStatusLinesAndSucceeds) {
    auto run = RunCli(folder, {"--simulate", "healthy", "--virtual-time", "identify"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "Tracer Identified.\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Battery Remaining: ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Tracer: ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Result: SUCCESS\n")) << run.out;
}

// The interface is there but no tracer answers, which is a failed operation (status 1) and not a
// missing interface (status 3).
TEST_F(CliTest, IdentifyOnAnEmptyCradleFailsWithStatusOne) {
    auto run = RunCli(folder, {"--simulate", "empty-cradle", "--virtual-time", "identify"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.out, "No Response from Tracer.")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Result: FAIL\n")) << run.out;
}

TEST_F(CliTest, NoInterfaceEndsWithStatusThree) {
    auto run = RunCli(folder, {"--simulate", "no-interface", "--virtual-time", "--json", "identify"});
    EXPECT_EQ(run.status, 3);
    auto events = JsonLines(run.out);
    ASSERT_FALSE(events.empty());
    // The box may come at any place among the events, so the loop searches them all; only the end
    // event has a fixed place, the last.
    bool boxShown = false;
    for (const auto& e : events) {
        if (e["event"] == "message" && e["title"] == "No USB Interface Found") boxShown = true;
    }
    EXPECT_TRUE(boxShown) << run.out;
    EXPECT_EQ(events.back()["event"], "end");
    EXPECT_EQ(events.back()["exit"], 3);
}

TEST_F(CliTest, VendorLibraryThatCannotBeLoadedMeansNoInterfaceAndTheLogSaysWhy) {
    // The driver writes to the run's error log when its library fails to load, long after the
    // settings were read.
    folder.write("Interface.ini", "[Interface]\nDriver=d2xx\n");
    // Without --simulate the driver is the one named in Interface.ini, so this run goes to the
    // real loader and holds only where the library cannot be loaded.
    auto run = RunCli(folder, {"--no", "identify"});
    EXPECT_EQ(run.status, 3) << run.out;
    const std::string log = folder.read("ErrLog.txt");
    EXPECT_TRUE(Contains(log, "cannot be loaded")) << log;
}

TEST_F(CliTest, JsonModeGivesOneEventPerLineAndEndsWithResultAndEnd) {
    auto run = RunCli(folder, {"--simulate", "healthy", "--virtual-time", "--json", "identify"});
    ASSERT_EQ(run.status, 0) << run.out;
    auto events = JsonLines(run.out);
    ASSERT_GE(events.size(), 3u);
    // The result is the last event but one and the end event the last; the check for three events
    // above keeps this index in range.
    const auto& result = events[events.size() - 2];
    EXPECT_EQ(result["event"], "result");
    EXPECT_EQ(result["text"], "SUCCESS");
    EXPECT_EQ(result["colour"], nlohmann::json::array({0, 255, 0}));
    EXPECT_EQ(events.back(), (nlohmann::json{{"event", "end"}, {"exit", 0}}));
    bool sawStatus = false, sawSerial = false;
    for (const auto& e : events) {
        // rfind with position 0 can match only at the start, so this is a prefix test. The event
        // keeps the CR LF inside the status text, where the plain output of the same status has a
        // bare line feed.
        if (e["event"] == "status" &&
            e["text"].get<std::string>().rfind("Tracer Identified.\r\n", 0) == 0) {
            sawStatus = true;
        }
        // A serial event with an empty text does not count; one must carry a number.
        if (e["event"] == "serial" && !e["text"].get<std::string>().empty()) sawSerial = true;
    }
    EXPECT_TRUE(sawStatus);
    EXPECT_TRUE(sawSerial);
}

// The case without flags relies on RunCli's input not being a terminal: nobody can be asked, so
// the answer is No. Identify ends with status 0 whichever answer is given.
TEST_F(CliTest, QuestionsAreAnsweredByYesNoOrNoWithoutATerminal) {
    struct Case {
        std::vector<std::string> flags;
        std::string answer;
    };
    for (const Case& c : {Case{{"--yes"}, "Yes"}, Case{{"--no"}, "No"}, Case{{}, "No"}}) {
        std::vector<std::string> args{"--simulate", "reset", "--virtual-time", "--json"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back("identify");
        auto run = RunCli(folder, args);
        EXPECT_EQ(run.status, 0) << run.out;
        // Without this flag the test would pass when the question never came, because the
        // comparison of the answer stands inside the loop.
        bool asked = false;
        for (const auto& e : JsonLines(run.out)) {
            if (e["event"] == "message" && e["title"] == "Battery Change Inquiry") {
                asked = true;
                EXPECT_EQ(e["answer"], c.answer);
            }
        }
        EXPECT_TRUE(asked) << run.out;
    }
}

TEST_F(CliTest, RestoreSwitchesTheLeadAndSucceeds) {
    auto run = RunCli(folder, {"--simulate", "alt-lead-only", "--virtual-time", "restore"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Contains(run.out, "Communication restored successfully.")) << run.out;
}

TEST_F(CliTest, TestRunsTheWholeCycleAndPasses) {
    auto run = RunCli(folder, {"--simulate", "healthy", "--virtual-time", "test"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Contains(run.out, "Acquired Readings:")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Result: PASS\n")) << run.out;
}

TEST_F(CliTest, TestOfATracerThatLogsNothingFails) {
    auto run = RunCli(folder, {"--simulate", "no-logging", "--virtual-time", "test"});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Contains(run.out, "No Data Logged by Tracer.")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Result: FAIL\n")) << run.out;
}

// The upgrade command identifies the tracer first. On a healthy one that step succeeds but offers
// no upgrade, so the command ends there with status 1.
TEST_F(CliTest, UpgradeStopsAfterIdentifyWhenNoUpgradeIsOffered) {
    auto file = hexfiles::UpgradeFile(folder);
    auto run = RunCli(folder, {"--simulate", "healthy", "--virtual-time", "upgrade", file.string()});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Contains(run.out, "This tracer does not require a firmware upgrade.")) << run.out;
    // Identify's SUCCESS is not the upgrade's result.
    EXPECT_TRUE(Contains(run.out, "Result: FAIL\n")) << run.out;
    EXPECT_FALSE(Contains(run.out, "Result: SUCCESS")) << run.out;
}

TEST_F(CliTest, UpgradeIdentifiesLoadsTheFileAndEndsWithTheFollowUpTest) {
    // The image has 25600 bytes, the same figure the progress events must give as their total and,
    // at the end, as done.
    const auto image = hexfiles::RandomImage(25600, 7);
    auto file = folder.write("firmware.hex",
                             hexfiles::DataRecords(image, 0x8000) + hexfiles::EndRecord());
    auto run = RunCli(folder, {"--simulate", "needs-upgrade", "--virtual-time", "--json", "upgrade",
                               file.string()});
    // On failure only the last 3000 characters are shown: an output of 5000 is printed from
    // position 2000. The condition keeps the unsigned subtraction from wrapping when the output is
    // shorter, and then prints it whole.
    EXPECT_EQ(run.status, 0) << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
    auto events = JsonLines(run.out);
    bool completed = false, sawProgress = false;
    for (const auto& e : events) {
        if (e["event"] == "status" && e["text"] == "New Firmware Load Completed Sucessfully!") {
            completed = true;
        }
        // Only the progress event in which done has reached the total counts; earlier ones have
        // the same total with a smaller done.
        if (e["event"] == "progress" && e["total"] == 25600 && e["done"] == 25600) sawProgress = true;
    }
    EXPECT_TRUE(completed);
    EXPECT_TRUE(sawProgress);
    ASSERT_GE(events.size(), 2u);
    // This PASS is that of the test which follows the load, so the command went on after the
    // completion message.
    EXPECT_EQ(events[events.size() - 2]["text"], "PASS");

    // The upgrade's row names the file as it was read: its size and SHA-256.
    run = RunCli(folder, {"--json", "history", "--simulated"});
    const auto rows = JsonLines(run.out);
    ASSERT_EQ(rows.size(), 2u) << run.out;  // the upgrade (its Identify is not a row) and the end
    EXPECT_EQ(rows[0]["operation"], "Upgrade");
    EXPECT_EQ(rows[0]["hex_file"], "firmware.hex");
    // This is the size of the HEX text on disk, not the 25600 bytes of the image that it encodes.
    EXPECT_EQ(rows[0]["hex_size"], std::filesystem::file_size(file));
    // SHA-256 gives 256 bits, and at four bits for each hexadecimal digit that makes 64
    // characters.
    EXPECT_EQ(rows[0]["hex_sha256"].get<std::string>().size(), 64u);
    EXPECT_EQ(rows[0]["result"], "PASS");
}

TEST_F(CliTest, FastPacingFallsBackOnTheFirstFailedExchangeWithOneLogEntry) {
    // The log download of this tracer always fails its checksum.
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "--fast" : "standard");
        // A folder for each pass keeps the log of one pacing out of the counts for the other.
        TempFolder here;
        std::vector<std::string> args = {"--simulate", "garbled-download", "--virtual-time", "test"};
        if (fast) args.insert(args.begin(), "--fast");
        auto run = RunCli(here, args);
        EXPECT_EQ(run.status, 1) << run.out;
        // The download is tried twice; only the first failure is logged.
        const std::string log = here.read("ErrLog.txt");
        // The first failed exchange ends fast pacing, so the second failed download adds no entry
        // and the count stays at 1. With standard pacing the same failures leave no such entry.
        EXPECT_EQ(Occurrences(log, "Fast pacing"), fast ? 1 : 0) << log;
        EXPECT_EQ(Contains(log, "exchange failed with status 3"), fast) << log;
    }
}

TEST_F(CliTest, UpgradeWithAFileOfTheWrongNameIsRefused) {
    const auto hex = hexfiles::UpgradeFile(folder);
    const auto file = folder.path() / "firmware.bin";
    // The content is that of a good upgrade file and only the ending of the name differs, so the
    // refusal can come from nothing but the name.
    std::filesystem::copy_file(hex, file);
    auto run = RunCli(folder, {"--simulate", "needs-upgrade", "--virtual-time", "upgrade",
                               file.string()});
    // This refusal is the result of an operation, with status 1 and a FAIL line. Files whose
    // content cannot be loaded are refused earlier, with status 2 and no result.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.out, "[Error: Invalid File] File is not a valid VANTO microprocessor "
                                  "firmware file.\n"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "Result: FAIL\n")) << run.out;
}

// Each entry is one wrong command line, run twice: as it stands, where the error output must say
// something, and with --json added at its end.
TEST_F(CliTest, UsageErrorsEndWithStatusTwoAndTheEndEvent) {
    const std::vector<std::vector<std::string>> cases = {
        {},                                               // no command
        {"frobnicate"},                                   // unknown command
        {"upgrade"},                                      // FILE missing
        {"--yes", "--no", "identify"},                    // contradicting answers
        {"--simulate", "no-such-scenario", "identify"},   // unknown scenario
        {"--virtual-time", "identify"},                   // virtual time needs the simulator
        {"--simulate", "healthy", "--port", "/dev/ttyUSB0", "identify"},
        {"--simulate", "healthy", "--description", "VANTO Bench Cradle", "identify"},
    };
    for (const auto& args : cases) {
        auto run = RunCli(folder, args);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_FALSE(run.err.empty()) << ::testing::PrintToString(args);

        // JSON ends with the end event also when the error stopped the parser before --json.
        std::vector<std::string> json = args;
        json.push_back("--json");
        run = RunCli(folder, json);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(json);
        auto events = JsonLines(run.out);
        // Exactly one event shows that no operation began before the error was found. The
        // assertion also makes back() valid in the next check.
        ASSERT_EQ(events.size(), 1u) << ::testing::PrintToString(json) << run.out;
        EXPECT_EQ(events.back(), (nlohmann::json{{"event", "end"}, {"exit", 2}}));
    }
}

// Here the command lines parse, and the fault shows only when they are put together with
// Interface.ini. Each case gives the settings, the arguments and a part of the expected error
// text.
TEST_F(CliTest, SettingsThatCannotWorkEndWithStatusTwoAndSayWhy) {
    struct Case {
        const char* what;
        std::string settings;  // empty: Interface.ini is a folder
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {"unreadable settings", "", {"identify"},
         "Interface.ini cannot be read: it is not a regular file."},
        {"port on the vendor library", "[Interface]\nDriver=d2xx\n",
         {"--port", "/dev/ttyUSB0", "identify"}, "--port needs the serial driver"},
        {"description without a port", "[Interface]\nDriver=serial\n",
         {"--description", "VANTO Bench Cradle", "identify"},
         "--description names the serial port"},
    };
    for (const Case& c : cases) {
        // Interface.ini is a folder in one case and a file in the others, so the cases cannot
        // share a place on disk.
        TempFolder here;
        if (c.settings.empty()) {
            std::filesystem::create_directory(here.path() / "Interface.ini");
        } else {
            here.write("Interface.ini", c.settings);
        }
        for (bool json : {false, true}) {
            std::vector<std::string> args = c.args;
            if (json) args.insert(args.begin(), "--json");
            auto run = RunCli(here, args);
            EXPECT_EQ(run.status, 2) << c.what << run.out;
            EXPECT_TRUE(Contains(run.err, c.says)) << c.what << ": " << run.err;
            if (json) {
                auto events = JsonLines(run.out);
                ASSERT_FALSE(events.empty()) << c.what;
                EXPECT_EQ(events.back(), (nlohmann::json{{"event", "end"}, {"exit", 2}}));
            } else {
                // Without --json the reason goes to the error output alone, and a script reading
                // the standard output gets nothing.
                EXPECT_TRUE(run.out.empty()) << c.what << run.out;
            }
        }
    }
}

// The readings and the battery figure take the decimal separator of the locale; the test gives
// a fixed one in its place.
TEST_F(CliTest, NumbersUseTheLocalesDecimalSeparator) {
    std::ostringstream out, err;
    std::istringstream in;
    CliConsole console;
    // Setting the separator on the console passed to CliMain makes the expected figures
    // independent of the locale of the machine that runs the test.
    console.decimalSeparator = ",";
    const int status = CliMain({"--simulate", "humidity", "--virtual-time", "test"}, out, err, in,
                               folder.path(), console);
    EXPECT_EQ(status, 0) << out.str();
    // The line feeds at both ends pin whole lines, so a reading with a point in place of the
    // comma, or with other decimals, does not match.
    EXPECT_TRUE(Contains(out.str(), "\n22,00°C\t50,15% RH\n")) << out.str();
    EXPECT_TRUE(Contains(out.str(), "\nBattery Remaining: 72,0 %\n")) << out.str();
}

TEST_F(CliTest, ListScenariosNamesThemWithTheDescriptionsInOneColumn) {
    auto run = RunCli(folder, {"--list-scenarios"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Contains(run.out, "healthy ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "needs-upgrade ")) << run.out;
    // Each description begins where the longest name and two blanks end.
    std::istringstream lines(run.out);
    std::string line;
    std::size_t column = 0;
    int count = 0;
    while (std::getline(lines, line)) {
        // The name ends at the first blank and the description begins at the next character that
        // is not one. With a longest name of 16 characters, each description would begin at column
        // 18. A line without any blank gives npos twice and stops at the assertion.
        const std::size_t name = line.find(' ');
        const std::size_t description = line.find_first_not_of(' ', name);
        ASSERT_NE(description, std::string::npos) << line;
        // The first line sets the column the others are held to. After a mismatch the larger of
        // the two is carried on, so 12 followed by 18 fails once and later lines are compared with
        // 18.
        if (count++ == 0) column = description;
        EXPECT_EQ(description, column) << line;
        column = std::max(column, description);
    }
    // An empty or very short list would pass the loop without proving anything, so a minimum
    // number of lines is asked for.
    EXPECT_GT(count, 5);
}

// The options of the program stand before or after the command, or between the command and its
// own arguments.
TEST_F(CliTest, OptionsMayFollowTheCommand) {
    const auto file = hexfiles::UpgradeFile(folder);
    // The cases place options after the command, on both sides of it, between the command and its
    // file, and, for --repeat, next to an option that belongs to the command itself.
    const std::vector<std::vector<std::string>> cases = {
        {"identify", "--simulate", "healthy", "--virtual-time"},
        {"--simulate", "healthy", "identify", "--virtual-time", "--json"},
        {"test", "--repeat", "--simulate", "healthy,healthy", "--virtual-time", "--no"},
        {"upgrade", "--simulate", "needs-upgrade", file.string(), "--virtual-time", "--json"},
        {"history", "--simulated", "--json"},
    };
    for (const auto& args : cases) {
        const auto run = RunCli(folder, args);
        EXPECT_EQ(run.status, 0) << ::testing::PrintToString(args) << run.err;
        EXPECT_EQ(run.err, "") << ::testing::PrintToString(args);
        // The expectation is taken from the case itself: the end event must be there exactly when
        // --json was among the arguments, wherever it stood.
        const bool json = std::find(args.begin(), args.end(), "--json") != args.end();
        EXPECT_EQ(Contains(run.out, "{\"event\":\"end\",\"exit\":0}"), json) << run.out;
    }
    // Arguments nothing takes are named in the order given.
    const auto run =
        RunCli(folder, {"identify", "--simulate", "healthy", "--bogus", "--other", "extra"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "tracer-cli: The following arguments were not expected: --bogus --other extra\n");
}

TEST_F(CliTest, VersionAndHelpWithTheExitStatuses) {
    auto run = RunCli(folder, {"--version"});
    EXPECT_EQ(run.status, 0) << run.err;
    // regex_match needs the whole output to fit, so any text before or after the one version line
    // fails the test.
    EXPECT_TRUE(std::regex_match(run.out, std::regex("tracer-cli [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << run.out;

    run = RunCli(folder, {"--help"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The line feed and the two blanks before each number tie it to a row of the status table, so
    // the same digits elsewhere in the help do not count.
    for (const char* line : {"Exit status:\n", "\n  0    the operation ended in SUCCESS or PASS\n",
                             "\n  2    a usage or settings error", "\n  3    no interface",
                             "\n  4    the interface is in use by another program\n",
                             "\n  130  interrupted"}) {
        EXPECT_TRUE(Contains(run.out, line)) << line << "\n" << run.out;
    }
}

// upgrade FILE with a file that cannot be loaded ends before any port is opened: the start-up
// has not run, so nothing was sent and no operation was recorded.
TEST_F(CliTest, AnUpgradeFileThatCannotBeLoadedIsRefusedBeforeThePortOpens) {
    const auto good = hexfiles::UpgradeFile(folder);
    // The good file is read byte for byte, line ends included, so that each damaged copy differs
    // from it in one known way. The block closes the file before the copies are written.
    std::string content;
    {
        std::ifstream in(good, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string damaged = content;
    // In an Intel HEX record the data begins at offset 9: one colon, two digits of length, four of
    // address and two of type. The change flips the lowest bit of the first data character, so a 4
    // becomes a 5, and leaves the checksum as it was.
    damaged[damaged.find(":10") + 9] ^= 1;  // a data byte: the checksum no longer fits
    folder.write("damaged.hex", damaged);
    // A lone end-of-file record is well formed but carries no data, so this file is refused for
    // its size and not for its syntax.
    folder.write("short.hex", ":00000001FF\n");
    // Cutting at the last end-of-file record keeps all the data records intact and takes away only
    // the ending.
    folder.write("noend.hex", content.substr(0, content.rfind(":00000001FF")));
    std::filesystem::create_directory(folder.path() / "folder.hex");
    struct Case {
        const char* file;
        const char* says;
    };
    for (const Case& c : {Case{"missing.hex", "does not exist"},
                          Case{"folder.hex", "not a regular file"},
                          Case{"short.hex", "too short to be a firmware file"},
                          Case{"damaged.hex", "damaged.hex: Line "},
                          Case{"noend.hex", "without an end-of-file record"}}) {
        const std::string file = (folder.path() / c.file).string();
        for (bool json : {false, true}) {
            std::vector<std::string> args{"--simulate", "needs-upgrade", "--virtual-time",
                                          "upgrade", file};
            if (json) args.push_back("--json");
            const auto run = RunCli(folder, args);
            EXPECT_EQ(run.status, 2) << c.file << run.out;
            EXPECT_TRUE(Contains(run.err, c.file)) << run.err;
            EXPECT_TRUE(Contains(run.err, c.says)) << c.file << ": " << run.err;
            EXPECT_FALSE(Contains(run.out, "Connected")) << run.out;
            if (json) {
                // The exact text proves that the end event is the only output, with no status or
                // message event before it.
                EXPECT_EQ(run.out, "{\"event\":\"end\",\"exit\":2}\n");
            }
        }
    }
    // Checked once after all ten runs, five files each in text and in JSON: had one of them
    // started its operation, a row would have created this file.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "ServiceRecord-simulated.csv"));
}

// A tray of simulated tracers in virtual time: each tracer's result, the waits between them,
// and the summary; the batch ends once the tray is empty.
TEST_F(CliTest, RepeatRunsEachTracerOfTheTrayAndSumsThemUp) {
    // The comma-separated scenarios are the tracers of the tray in order. One failed tracer among
    // three is enough to give the whole batch status 1, while the batch still goes on to the
    // third.
    auto run = RunCli(folder, {"--simulate", "healthy,no-logging,healthy", "--virtual-time",
                               "test", "--repeat"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "Unit 1: VT300123 PASS\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Unit 2: VT300124 FAIL\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Unit 3: VT300125 PASS\n")) << run.out;
    // The waits stand only between tracers, so three tracers give two of each; none follows the
    // last one.
    EXPECT_EQ(Occurrences(run.out, "Waiting for the tracer to be taken out of the cradle...\n"), 2);
    EXPECT_EQ(Occurrences(run.out, "Waiting for the next tracer...\n"), 2);
    EXPECT_TRUE(Contains(run.out, "Batch: 3 tracers, 2 passed, 1 failed: VT300124\n")) << run.out;

    run = RunCli(folder, {"--simulate", "healthy,healthy", "--virtual-time", "--json", "test",
                          "--repeat"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const auto events = JsonLines(run.out);
    ASSERT_GE(events.size(), 2u);
    // The summary stands just before the end event. The whole object is compared, so a field added
    // to the summary has to be added here too.
    EXPECT_EQ(events[events.size() - 2],
              nlohmann::json::parse(R"({"event":"summary","units":2,"passed":2,"failed":0,)"
                                    R"("failed_serials":[]})"));
}

// Every operation that reached a tracer leaves a row of the service record beside the error
// log; history prints them, all or those of one tracer. Runs on the simulated tracer go to the
// simulated record, which history reads with --simulated, never to the real one.
TEST_F(CliTest, HistoryPrintsTheRowsTheOperationsRecorded) {
    // These runs fill the simulated record for the checks below, and their order and number matter
    // to the counts. The assertions stop the test if one of them did not end as planned.
    ASSERT_EQ(RunCli(folder, {"--simulate", "healthy", "--virtual-time", "identify"}).status, 0);
    ASSERT_EQ(RunCli(folder, {"--simulate", "humidity", "--virtual-time", "identify"}).status, 0);
    ASSERT_EQ(RunCli(folder, {"--simulate", "empty-cradle", "--virtual-time", "identify"}).status, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "ServiceRecord.csv"));

    // Without --simulated the real record is read. It does not exist here, and that is no error:
    // the status is 0 and the message names the path that was looked at.
    auto run = RunCli(folder, {"history"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "No operation in the service record " +
                           (folder.path() / "ServiceRecord.csv").u8string() + ".\n");
    run = RunCli(folder, {"history", "--simulated", "VT999999"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "No operation on the tracer VT999999 in the service record " +
                           (folder.path() / "ServiceRecord-simulated.csv").u8string() + ".\n");

    run = RunCli(folder, {"history", "--simulated"});
    EXPECT_EQ(run.status, 0) << run.err;
    // All three runs are counted, also the one on the empty cradle that ended with status 1.
    EXPECT_EQ(Occurrences(run.out, "  Identify  "), 3) << run.out;
    EXPECT_TRUE(
        Contains(run.out, "  Identify  VT300123  SUCCESS  P  succeeded: Tracer Identified.\n"))
        << run.out;

    // VT330301 is the serial number of the tracer in the humidity scenario, so the filter must
    // leave one of the three rows.
    run = RunCli(folder, {"--json", "history", "--simulated", "VT330301"});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto events = JsonLines(run.out);
    ASSERT_EQ(events.size(), 2u) << run.out;  // the row and the end
    EXPECT_EQ(events[0]["event"], "record");
    EXPECT_EQ(events[0]["serial_number"], "VT330301");
    EXPECT_EQ(events[0]["result"], "SUCCESS");
    EXPECT_EQ(events[0]["simulated"], "yes");
    // Figures are numbers; one the operation did not learn is null.
    EXPECT_TRUE(events[0]["battery_percent"].is_number()) << events[0];
    EXPECT_TRUE(events[0]["duration_s"].is_number()) << events[0];
    EXPECT_TRUE(events[0]["readings"].is_null()) << events[0];
    EXPECT_TRUE(events[0]["hex_size"].is_null()) << events[0];
}

// A copy run from any folder but the install folder keeps its files beside itself.
TEST_F(CliTest, PathsNameTheProgramsOwnFolderForAPortableCopy) {
    // The folder given to CliMain stands for the program's own, and as a temporary folder it is
    // not the install folder.
    auto run = RunCli(folder, {"--paths"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Program: " + folder.path().string() + " (portable")) << run.out;
    EXPECT_TRUE(Contains(run.out, "ErrLog.txt: written to " +
                                      (folder.path() / "ErrLog.txt").string()))
        << run.out;
}

// The first line of a service record: a UTF-8 byte order mark, then 16 columns. Rows written by
// the tests must keep this order; in P,,,,,PASS the P is the firmware before, four cells are empty
// and PASS is the result. The last hexadecimal escape ends only because T is not a hexadecimal
// digit.
const char* const kRecordHeader =
    "\xEF\xBB\xBFTime (UTC),Station,Program Version,Operation,Serial Number,Tracer Type,"
    "Firmware Before,Firmware After,HEX File,HEX Size,HEX SHA-256,Result,Reason,"
    "Battery Remaining (%),Readings,Duration (s)\r\n";

// A damaged row (one cut by a power loss inside a quoted field, then appended to) is named on
// the error output with its line and passed over; the rows after it are shown. Stored text is
// shown without its safe-cell apostrophe and with its control characters escaped.
TEST_F(CliTest, HistoryNamesDamagedRowsAndShowsEveryOtherRow) {
    folder.write("ServiceRecord.csv",
                 std::string(kRecordHeader) +
                     "2026-06-15T08:00:00Z,b,1.0.1,Test,VT300123,VANTO,P,,,,,PASS,passed: ok,,,1.0\r\n"
                     "2026-06-15T08:01:00Z,b,1.0.1,Test,VT300124,VANTO,P,,,,,FAIL,\"failed: cut\r\n"
                     "2026-06-15T08:02:00Z,b,1.0.1,Identify,'=VT\x1b[2J,VANTO,P,,,,,SUCCESS,"
                     "'-x\r\n"
                     "2026-06-15T08:03:00Z,b,1.0.1,Test,VT300125,VANTO,P,,,,,PASS,passed: ok,,,1.0\r\n");
    auto run = RunCli(folder, {"history"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The complete output is compared, so the damaged row must leave no trace here. The text form
    // writes the escape character as the four characters \x1b.
    EXPECT_EQ(run.out,
              "2026-06-15T08:00:00Z  Test  VT300123  PASS  P  passed: ok\n"
              "2026-06-15T08:02:00Z  Identify  =VT\\x1b[2J  SUCCESS  P  -x\n"
              "2026-06-15T08:03:00Z  Test  VT300125  PASS  P  passed: ok\n");
    EXPECT_TRUE(Contains(run.err, "ServiceRecord.csv, line 3: damaged row skipped")) << run.err;

    // The search takes the serial number without the apostrophe it is stored with, and with the
    // real control character. JSON gives back that character too, where the text form shows an
    // escape.
    run = RunCli(folder, {"--json", "history", "=VT\x1b[2J"});
    const auto events = JsonLines(run.out);
    ASSERT_EQ(events.size(), 2u) << run.out;
    EXPECT_EQ(events[0]["serial_number"], "=VT\x1b[2J");
}

// The figures of a row as JSON: numbers as the record writes them, empty ones null, and a cell
// edited into something else kept as its text; the other columns stay text, digits or not.
TEST_F(CliTest, HistoryInJsonGivesFiguresAsNumbers) {
    folder.write("ServiceRecord.csv",
                 std::string(kRecordHeader) +
                     "2026-06-15T08:00:00Z,b,1.0.1,Upgrade,12345,VANTO,P,Q,f.hex,31415,ab,PASS,"
                     "passed: ok,72.5,118,95.0\r\n"
                     "2026-06-15T08:01:00Z,b,1.0.1,Test,12346,VANTO,P,,,,,FAIL,failed: x,"
                     ",,0.3\r\n"
                     "2026-06-15T08:02:00Z,b,1.0.1,Test,12347,VANTO,P,,,,,FAIL,failed: x,"
                     "n/a,1e3,-2.0\r\n");
    const auto run = RunCli(folder, {"history", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = JsonLines(run.out);
    // Three rows and the end event; the checks below index the rows in file order.
    ASSERT_EQ(rows.size(), 4u) << run.out;
    EXPECT_EQ(rows[0]["hex_size"], 31415);
    EXPECT_EQ(rows[0]["battery_percent"], 72.5);
    EXPECT_EQ(rows[0]["readings"], 118);
    EXPECT_EQ(rows[0]["duration_s"], 95.0);
    // A serial number made only of digits must stay text, because the column decides the type and
    // not the content.
    EXPECT_EQ(rows[0]["serial_number"], "12345");
    EXPECT_TRUE(rows[1]["battery_percent"].is_null());
    EXPECT_TRUE(rows[1]["readings"].is_null());
    EXPECT_EQ(rows[1]["duration_s"], 0.3);
    EXPECT_EQ(rows[2]["battery_percent"], "n/a");
    // 1e3 would be a valid JSON number, but the record does not write its figures in that form, so
    // the cell is passed on as text.
    EXPECT_EQ(rows[2]["readings"], "1e3");
    EXPECT_EQ(rows[2]["duration_s"], -2.0);
}

#ifndef _WIN32
// The highest resident memory of the whole test process so far, in KiB on Linux. It never falls,
// so a difference of two calls shows only growth beyond the earlier peak.
long PeakMemoryKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
#endif

// A file that is not a service record ends history with status 2 and says so; a huge one is read
// as a stream, with memory bounded whatever its size.
TEST_F(CliTest, HistoryRefusesAFileThatIsNotAServiceRecord) {
    std::string utf16 = "\xFF\xFE";
    // The braces build a string of two characters, so the zero byte is kept. Together with the FF
    // FE mark this gives the header text in little-endian UTF-16.
    for (char c : std::string("Time (UTC),Operation\r\n")) utf16 += std::string{c, '\0'};
    std::string randomBytes;
    // The bytes come from a formula and are the same in every run: 13 for i = 0, then 7932 % 251 =
    // 151 for i = 1. They repeat after 251 steps, so all values from 0 to 250 occur, among them
    // commas, quotes and line ends.
    for (int i = 0; i < 4096; ++i) randomBytes += static_cast<char>((i * 7919 + 13) % 251);
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"UTF-16", utf16},
        {"random bytes", randomBytes},
        {"rows without the header row",
         "2026-06-15T08:00:00Z,b,1.0.1,Test,VT300123,VANTO,P,,,,,PASS,passed: ok,,,1.0\r\n"},
        {"another table", "Name,Price\r\nTea,3\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("ServiceRecord.csv", c.content);
        const auto run = RunCli(folder, {"history"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Contains(run.err, "is not a service record")) << run.err;
    }

    // 100 MB on one line, and a valid record with a 20 MB row in it.
    const auto writeHuge = [&](const std::string& before, std::size_t bytes,
                               const std::string& after) {
        std::ofstream file(folder.path() / "ServiceRecord.csv", std::ios::binary);
        file << before;
        const std::string chunk(1 << 20, 'x');
        for (std::size_t written = 0; written < bytes; written += chunk.size()) file << chunk;
        file << after;
    };
#ifndef _WIN32
    // Has to be read before the first huge file is handled, or the growth that file causes would
    // already be part of the starting value.
    const long peakBefore = PeakMemoryKiB();
#endif
    writeHuge("", 100u << 20, "");
    auto run = RunCli(folder, {"history"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(Contains(run.err, "is not a service record")) << run.err;

    writeHuge(std::string(kRecordHeader) + "2026-06-15T08:00:00Z,b,1.0.1,Test,\"", 20u << 20,
              "\r\n2026-06-15T08:03:00Z,b,1.0.1,Test,VT300125,VANTO,P,,,,,PASS,passed: ok,,,1.0\r\n");
    run = RunCli(folder, {"history"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "2026-06-15T08:03:00Z  Test  VT300125  PASS  P  passed: ok\n");
    EXPECT_TRUE(Contains(run.err, "line 2: damaged row skipped")) << run.err;
#ifndef _WIN32
    // The limit is 16 MiB, less than the 20 MiB row and far less than the 100 MiB line, so it
    // leaves no room for keeping either one in memory.
    EXPECT_LT(PeakMemoryKiB() - peakBefore, 16 * 1024) << "KiB more at the peak";
#endif
}

}  // namespace

namespace {

// The trace recorded from the simulated tracer that the replay tests start from.
const std::string kTraceFixture = std::string(TRACER_TRACE_DIR) + "/test-cycle-healthy.jsonl";

std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Ends each line, the last one too, with a line feed, so FileLines reads back the same list.
std::filesystem::path WriteLines(const TempFolder& folder, const std::string& name,
                                 const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return folder.write(name, text);
}

TEST_F(CliTest, TheTraceHoldsEveryCallAndItsReplayFollowsItToTheEnd) {
    const std::string trace = (folder.path() / "trace.jsonl").string();
    // The options --yes and --fast are given because the trace must carry them in its header: the
    // replay below gets nothing but the file.
    auto run = RunCli(folder, {"--simulate", "humidity", "--virtual-time", "--yes", "--fast",
                               "--trace", trace, "test"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    const std::vector<std::string> lines = FileLines(trace);
    // A whole test cycle makes many driver calls; this also makes sure that the first two lines
    // exist before they are parsed.
    ASSERT_GT(lines.size(), 100u);
    const nlohmann::json header = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(header["program"], "tracer-cli");
    EXPECT_EQ(header["operation"], "test");
    EXPECT_EQ(header["pacing"], "fast");
    EXPECT_EQ(header["answer"], "yes");
    EXPECT_EQ(nlohmann::json::parse(lines[1]).count("local_date"), 1u);
    EXPECT_TRUE(Contains(lines.back(), "\"call\":\"FT_Read\"")) << lines.back();

    // The fresh trace, and the one kept from an earlier recording (copied into the test's
    // folder, whose name the program takes on every system).
    const std::string kept = WriteLines(folder, "kept.jsonl", FileLines(kTraceFixture)).string();
    for (const std::string& file : {trace, kept}) {
        SCOPED_TRACE(file);
        // No scenario, pacing or answer is passed here, as the operation and its options are taken
        // from the header of the trace.
        auto replay = RunCli(folder, {"replay", file});
        EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
        EXPECT_TRUE(Contains(replay.out, "Result: PASS\n")) << replay.out;
        EXPECT_TRUE(Contains(replay.out, "Replay: the run followed the trace to its end (")) << replay.out;
    }
}

TEST_F(CliTest, AReplayReportsTheFirstCallWhereTheProgramDepartsFromTheTrace) {
    const std::vector<std::string> original = FileLines(kTraceFixture);
    // Line 16 is the first frame: the header read of the test cycle.
    const std::size_t frameLine = 16;
    ASSERT_TRUE(Contains(original[frameLine - 1], "\"bytes\":\"FF21520700002201\""));
    // One way to change the trace, and where and how the replay must then report the difference.
    // departsAt counts lines from 1.
    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> edit;
        std::size_t departsAt;
        std::string trace;    // in the trace's version of that line
        std::string program;  // in the program's
    };
    const Case cases[] = {
        {"the driver refused the frame",
         [&](std::vector<std::string>& lines) {
             nlohmann::json call = nlohmann::json::parse(lines[frameLine - 1]);
             call["status"] = 4;
             call["written"] = 0;
             lines[frameLine - 1] = call.dump();
         },
         // The program recovers the interface: it lists the devices where the trace looks for
         // the frame's echo.
         frameLine + 1, "\"call\":\"FT_GetQueueStatus\"", "\"call\":\"FT_ListDevicesCount\""},
        {"another frame was written",
         [&](std::vector<std::string>& lines) {
             nlohmann::json call = nlohmann::json::parse(lines[frameLine - 1]);
             call["bytes"] = "FF21520700002202";
             lines[frameLine - 1] = call.dump();
         },
         frameLine, "FF21520700002202", "\"bytes\":\"FF21520700002201\""},
        {"the trace ends early",
         [](std::vector<std::string>& lines) { lines.resize(40); }, 41,
         "(the trace ends here)", "\"call\":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits its own copy, so the changes do not add up.
        std::vector<std::string> lines = original;
        c.edit(lines);
        const std::filesystem::path file = WriteLines(folder, "changed.jsonl", lines);

        auto run = RunCli(folder, {"--json", "replay", file.string()});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        const std::vector<nlohmann::json> events = JsonLines(run.out);
        ASSERT_FALSE(events.empty());
        // In a replay with --json the verdict is the last event, in the place where the other
        // commands have their end event.
        const nlohmann::json& verdict = events.back();
        EXPECT_EQ(verdict["event"], "replay");
        EXPECT_EQ(verdict["followed"], false);
        EXPECT_EQ(verdict["line"], c.departsAt);
        EXPECT_TRUE(Contains(verdict["trace"], c.trace)) << verdict.dump();
        EXPECT_TRUE(Contains(verdict["program"], c.program)) << verdict.dump();
    }

    // The text form names the line and shows both versions.
    std::vector<std::string> lines = original;
    // Uses the second case again, because its departure falls on the frame's own line, the 16
    // expected in the text.
    cases[1].edit(lines);
    auto text = RunCli(folder, {"replay", WriteLines(folder, "changed.jsonl", lines).string()});
    EXPECT_TRUE(Contains(text.out, "Replay: the run departs from the trace at line 16.\n  trace:   {"))
        << text.out;
    EXPECT_TRUE(Contains(text.out, "\n  program: {\"t\":")) << text.out;
}

TEST_F(CliTest, OnlyATraceOfOneCommandLineOperationReplays) {
    // The header is readable but names another program, so the refusal comes from its origin and
    // not from its form.
    const auto window = folder.write(
        "window.jsonl", "{\"trace\":\"tracer wire trace\",\"program\":\"window\"}\n");
    const auto garbled = folder.write("garbled.jsonl", FileLines(kTraceFixture)[0] + "\nnot json\n");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The last case uses the garbled file too, yet the message must be about --simulate: the
    // options are refused before the calls in the file are looked at.
    const Case cases[] = {
        {{"replay", window.string()}, "is not of a tracer-cli operation"},
        {{"replay", (folder.path() / "missing.jsonl").string()}, "cannot be read"},
        {{"replay", garbled.string()}, "line 2 is not a driver call"},
        {{"--simulate", "healthy", "replay", garbled.string()}, "replay takes its operation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        auto run = RunCli(folder, c.args);
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_TRUE(Contains(run.err, c.says)) << run.err;
    }
}

// A replay gives each read of the local time the date recorded nearest in time, so that a read
// only the recording's system made (an error-log entry, say) takes nothing from the others.
TEST(ReplayedLocalTime, GivesTheDateReadAtTheSameMoment) {
    VirtualClock clock;
    // Each pair is a recorded date, in days, and the moment it was read, in microseconds: 1000000
    // is the read at 1 s and 5000000 the one at 5 s.
    ReplayedLocalTime time({{100.0, 0}, {100.5, 0}, {101.0, 1000000}, {102.0, 5000000}}, clock, 90.0);
    EXPECT_EQ(time.now(), 100.0);
    clock.advance(1.0);
    EXPECT_EQ(time.now(), 101.0);  // the second read at 0 s was the recording's alone
    clock.advance(0.2);
    EXPECT_EQ(time.now(), 101.0);  // near enough to the read at 1 s
    clock.advance(1.3);
    // Between the reads: the nearest one moved on with the clock.
    EXPECT_DOUBLE_EQ(time.now(), 101.0 + 1.5 / 86400.0);
    // This brings the clock to 5.0 s, the moment of the last read, whose date comes back
    // unchanged.
    clock.advance(2.5);
    EXPECT_EQ(time.now(), 102.0);
}

// The parent folder of the trace does not exist and is not created for it. The run ends with
// status 2, as for other usage errors, and the reason is on the error output.
TEST_F(CliTest, ATraceThatCannotBeWrittenIsAUsageError) {
    auto run = RunCli(folder, {"--simulate", "healthy", "--virtual-time", "--trace",
                               (folder.path() / "no-such-folder" / "t.jsonl").string(), "identify"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(Contains(run.err, "cannot be written")) << run.err;
}

}  // namespace
