#include "base/ErrorLog.h"
#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "support/Fifo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class FixedLocalTime : public LocalTime {
public:
    explicit FixedLocalTime(double date) : date_(date) {}
    double now() override { return date_; }
    double date_;
};

class ErrorLogTest : public ::testing::Test {
protected:
    TempFolder folder;
    FixedLocalTime time{OleDate::fromParts({2026, 6, 15, 10, 4, 5})};
    ErrorLog log{folder.path(), time};
};

TEST_F(ErrorLogTest, WritesOneEntryInTheFixedLayout) {
    log.LogError("Utilities", "BAtoL", 0, "Subscript out of range");
    EXPECT_EQ(folder.read("ErrLog.txt"),
              "\r\nError = Subscript out of range\r\n"
              "\tTime =2026-06-15 10:04:05\t1.0.1\r\n"
              "\tForm = Utilities\tSub = BAtoL\tLine = 0\r\n"
              "\tOpen Forms = frmTestVT4 \r\n");
    EXPECT_EQ(log.path(), folder.path() / "ErrLog.txt");
}

TEST_F(ErrorLogTest, EntriesAreAppendedEachStartingWithAnEmptyLine) {
    folder.write("ErrLog.txt", "earlier\r\n");
    log.LogError("frmTestVT4", "cmdStop", 3, "first");
    time.date_ += 1.0 / 86400;
    log.setOpenForms({"frmTestVT4", "frmOther"});
    log.LogError("frmControl", "InitVT3Battery", -2, "second");
    EXPECT_EQ(folder.read("ErrLog.txt"),
              "earlier\r\n"
              "\r\nError = first\r\n"
              "\tTime =2026-06-15 10:04:05\t1.0.1\r\n"
              "\tForm = frmTestVT4\tSub = cmdStop\tLine = 3\r\n"
              "\tOpen Forms = frmTestVT4 \r\n"
              "\r\nError = second\r\n"
              "\tTime =2026-06-15 10:04:06\t1.0.1\r\n"
              "\tForm = frmControl\tSub = InitVT3Battery\tLine = -2\r\n"
              "\tOpen Forms = frmTestVT4 frmOther \r\n");
}

TEST_F(ErrorLogTest, AnEmptyErrorTextWritesNothingAndCreatesNoFile) {
    log.LogError("frmTestVT4", "Form_Load", 1, "");
    EXPECT_FALSE(folder.exists("ErrLog.txt"));
}

TEST(ErrorLog, AFolderThatCannotBeWrittenLosesTheEntryQuietly) {
    TempFolder folder;
    // A "folder" below a regular file cannot hold a file, whoever runs the test.
    const auto blocker = folder.write("not-a-folder", "x");
    FixedLocalTime time(0.0);
    ErrorLog log(blocker / "program", time);
    log.LogError("Utilities", "DatetoBA", 0, "Subscript out of range");
    EXPECT_FALSE(std::filesystem::exists(blocker / "program" / "ErrLog.txt"));
    EXPECT_EQ(folder.read("not-a-folder"), "x");
}

TEST(ErrorLog, AMissingFolderIsCreatedForItsUserAtTheFirstEntry) {
    TempFolder home;
    const auto data = home.path() / ".local/share/tracer-utility";
    FixedLocalTime time(0.0);
    ErrorLog log(data, time);
    log.LogError("frmTestVT4", "Form_Load", 1, "");
    EXPECT_FALSE(std::filesystem::exists(data)) << "created before anything is written";

    log.LogError("frmControl", "InitVT3Battery", 0, "File not found");
    ASSERT_TRUE(std::filesystem::exists(data / "ErrLog.txt"));
#ifndef _WIN32  // Windows has no such permission bits
    EXPECT_EQ(std::filesystem::status(data).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
#endif
}

TEST(ErrorLog, NoFolderWritesNowhere) {
    TempFolder folder;
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    FixedLocalTime time(0.0);
    ErrorLog log({}, time);
    log.LogError("frmControl", "InitVT3Battery", 0, "File not found");
    std::filesystem::current_path(before);
    EXPECT_FALSE(folder.exists("ErrLog.txt"));
}

#ifndef _WIN32
// Only a regular file (or none yet) is appended to: a FIFO in its place would block the program
// until a reader came, and a link to a device would send the entries there.
TEST_F(ErrorLogTest, SomethingElseInTheLogsPlaceIsLeftAlone) {
    const std::filesystem::path file = folder.path() / "ErrLog.txt";
    ASSERT_TRUE(MakeFifo(file));
    EXPECT_TRUE(ReturnsWithoutBlocking(file, [&] { log.LogError("Utilities", "BAtoL", 0, "x"); }));
    EXPECT_TRUE(std::filesystem::is_fifo(file));

    // A link to a regular file is followed.
    std::filesystem::remove(file);
    const auto target = folder.write("elsewhere.txt", "");
    std::filesystem::create_symlink(target, file);
    log.LogError("Utilities", "BAtoL", 0, "followed");
    EXPECT_NE(folder.read("elsewhere.txt").find("Error = followed"), std::string::npos);
}
#endif

TEST(LogExcerpt, ShowsControlCharactersAndCutsLongTexts) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    const struct {
        const char* name;
        std::string text;
        std::string excerpt;
    } cases[] = {
        {"plain", "Port=COM4", "Port=COM4"},
        {"control characters", std::string("a\0b\x1b\t\x7f", 6), "a\\x00b\\x1B\\x09\\x7F"},
        {"exactly the limit", std::string(200, 'y'), std::string(200, 'y')},
        {"one byte more", std::string(201, 'y'), std::string(200, 'y') + "... (201 bytes)"},
        {"cut before a character it would split", std::string(199, 'y') + euro,
         std::string(199, 'y') + "... (202 bytes)"},
        {"a character that ends at the limit", std::string(197, 'y') + euro + "z",
         std::string(197, 'y') + euro + "... (201 bytes)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogExcerpt(c.text), c.excerpt) << c.name;
    }
}

TEST(ErrorLog, VersionTextIsMajorMinorRevision) { EXPECT_EQ(ProgramVersionText(), "1.0.1"); }

// A full log is kept as ErrLog.old.txt (in place of an older one) and a new one is begun; the
// entries stay as they are.
TEST_F(ErrorLogTest, AFullLogBecomesTheOldOneAndANewOneBegins) {
    folder.write("ErrLog.old.txt", "the log before\r\n");
    const std::string full(kErrorLogLimitBytes - 20, 'x');
    folder.write("ErrLog.txt", full);
    log.LogError("frmTestVT4", "cmdStop", 3, "first");
    EXPECT_EQ(folder.read("ErrLog.old.txt"), full);
    const std::string fresh = folder.read("ErrLog.txt");
    EXPECT_EQ(fresh.rfind("\r\nError = first\r\n", 0), 0u) << fresh;

    // Below the limit the log grows in place.
    log.LogError("frmTestVT4", "cmdStop", 4, "second");
    EXPECT_EQ(folder.read("ErrLog.txt").rfind(fresh, 0), 0u);
    EXPECT_EQ(folder.read("ErrLog.old.txt"), full);
}

}  // namespace
