#include "base/ErrorLog.h"
#include "base/LocalTime.h"
#include "base/OleDate.h"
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

TEST(ErrorLog, VersionTextIsMajorMinorRevision) { EXPECT_EQ(ProgramVersionText(), "1.0.1"); }

}  // namespace
