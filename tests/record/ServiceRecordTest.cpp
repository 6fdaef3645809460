#include "record/ServiceRecord.h"

#include "base/ErrorLog.h"
#include "base/LocalTime.h"
#include "base/VirtualClock.h"
#include "platform/LockedAppendFile.h"
#include "record/Csv.h"
#include "record/RowId.h"
#include "support/FakePanel.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

const char* const kBom = "\xEF\xBB\xBF";
const char* const kHeader =
    "Time (UTC),Station,Program Version,Operation,Serial Number,Tracer Type,Firmware Before,"
    "Firmware After,HEX File,HEX Size,HEX SHA-256,Result,Reason,Battery Remaining (%),Readings,"
    "Duration (s),Id\r\n";

ServiceEntry Upgrade(const std::string& serial) {
    ServiceEntry e;
    e.time = "2026-06-15T08:00:00Z";
    e.station = "bench-3";
    e.programVersion = "1.0.1";
    e.operation = "Upgrade";
    e.serialNumber = serial;
    e.tracerType = "3";
    e.firmwareBefore = "R";
    e.firmwareAfter = "S";
    e.hexFile = "VT5, rev S.hex";
    e.hexSize = "70912";
    e.hexSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    e.result = "SUCCESS";
    e.reason = "New Firmware Load Completed Sucessfully!";
    e.batteryRemaining = "69.0";
    e.readings = "3";
    e.durationSeconds = "312.4";
    e.id = DerivedRowId({serial}, 0);
    return e;
}

class ServiceRecordTest : public ::testing::Test {
protected:
    std::filesystem::path path() const { return folder.path() / ServiceRecord::kFileName; }

    TempFolder folder;
};

TEST_F(ServiceRecordTest, ANewFileStartsWithTheHeaderAndRowsFollowUntouched) {
    const ServiceRecord record(path());
    std::string error;
    ASSERT_TRUE(record.append(Upgrade("VT500456"), error)) << error;
    const std::string first = folder.read(ServiceRecord::kFileName);
    EXPECT_EQ(first, std::string(kBom) + kHeader +
                         "2026-06-15T08:00:00Z,bench-3,1.0.1,Upgrade,VT500456,3,R,S,"
                         "\"VT5, rev S.hex\",70912,"
                         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad,"
                         "SUCCESS,New Firmware Load Completed Sucessfully!,69.0,3,312.4," +
                         Upgrade("VT500456").id + "\r\n");

    ASSERT_TRUE(record.append(Upgrade("VT500457"), error)) << error;
    const std::string second = folder.read(ServiceRecord::kFileName);
    ASSERT_GT(second.size(), first.size());
    EXPECT_EQ(second.substr(0, first.size()), first);  // appended, never rewritten
    EXPECT_EQ(second.substr(first.size()), CsvRow({"2026-06-15T08:00:00Z", "bench-3", "1.0.1",
                                                   "Upgrade", "VT500457", "3", "R", "S",
                                                   "VT5, rev S.hex", "70912",
                                                   Upgrade("").hexSha256, "SUCCESS",
                                                   Upgrade("").reason, "69.0", "3", "312.4",
                                                   Upgrade("VT500457").id}));
}

// An installed program's data folder exists only once something was written to it.
TEST_F(ServiceRecordTest, TheFirstRowMakesTheRecordsFolder) {
    const std::filesystem::path file = folder.path() / "data" / "tracer-utility" / ServiceRecord::kFileName;
    std::string error;
    ASSERT_TRUE(ServiceRecord(file).append(Upgrade("VT500456"), error)) << error;
    EXPECT_EQ(ReadServiceHistory(file).entries.size(), 1u);
}

TEST_F(ServiceRecordTest, ARowCutShortByAnEarlierCrashIsEndedFirst) {
    folder.write(ServiceRecord::kFileName, std::string(kBom) + kHeader + "2026-06-15T07:00:00Z,be");
    std::string error;
    ASSERT_TRUE(ServiceRecord(path()).append(Upgrade("VT500456"), error)) << error;
    const ServiceHistory history = ReadServiceHistory(path());
    ASSERT_EQ(history.entries.size(), 2u);
    EXPECT_EQ(history.entries[1], Upgrade("VT500456"));
}

TEST_F(ServiceRecordTest, AnAppendTellsALockHeldTooLongFromAFileThatCannotBeWritten) {
    std::string error;
    {
        LockedAppendFile other;
        ASSERT_TRUE(other.open(path(), error)) << error;
        EXPECT_EQ(ServiceRecord(path()).append(Upgrade("VT500456"), error, 0.05),
                  ServiceRecord::Append::Busy);
    }
    EXPECT_EQ(ServiceRecord(path()).append(Upgrade("VT500456"), error, 0.05),
              ServiceRecord::Append::Written);
    // A folder stands where the record should be.
    const std::filesystem::path folderInstead = folder.path() / "taken.csv";
    std::filesystem::create_directories(folderInstead);
    error.clear();
    EXPECT_EQ(ServiceRecord(folderInstead).append(Upgrade("VT500456"), error, 0.05),
              ServiceRecord::Append::Failed);
    EXPECT_FALSE(error.empty());
}

// The simulated record: its own file beside the real one, one more column saying so.
TEST_F(ServiceRecordTest, TheSimulatedRecordSaysSoInALastColumn) {
    const ServiceRecord simulated = ServiceRecord::in(folder.path(), true);
    EXPECT_EQ(simulated.file(), folder.path() / "ServiceRecord-simulated.csv");
    EXPECT_EQ(ServiceRecord::in(folder.path(), false).file(), path());
    std::string error;
    ASSERT_TRUE(simulated.append(Upgrade("VT500456"), error)) << error;
    const std::string text = folder.read(ServiceRecord::kSimulatedFileName);
    const std::string header(kHeader);
    const std::string simulatedHeader = header.substr(0, header.size() - 2) + ",Simulated\r\n";
    EXPECT_EQ(text.substr(3, simulatedHeader.size()), simulatedHeader);
    const std::string end = "312.4," + Upgrade("VT500456").id + ",yes\r\n";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    const ServiceHistory back = ReadServiceHistory(simulated.file());
    ASSERT_EQ(back.entries.size(), 1u);
    EXPECT_EQ(back.entries[0].simulated, "yes");
    EXPECT_FALSE(std::filesystem::exists(path()));
}

// A field a spreadsheet would run as a formula is written with an apostrophe before it and
// read back as it was.
TEST_F(ServiceRecordTest, CellsThatAFormulaWouldStartAreWrittenSafe) {
    ServiceEntry e = Upgrade("=HYPERLINK(\"http://x\",\"y\")");
    e.hexFile = "@SUM(A1).hex";
    e.reason = "-2+3";
    e.tracerType = "\tx";
    e.firmwareBefore = "'kept";  // an apostrophe of its own stays
    std::string error;
    ASSERT_TRUE(ServiceRecord(path()).append(e, error)) << error;
    const std::string text = folder.read(ServiceRecord::kFileName);
    EXPECT_NE(text.find(",\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\","), std::string::npos) << text;
    EXPECT_NE(text.find(",'@SUM(A1).hex,"), std::string::npos) << text;
    EXPECT_NE(text.find(",'-2+3,"), std::string::npos) << text;
    EXPECT_NE(text.find(",'\tx,"), std::string::npos) << text;
    EXPECT_NE(text.find(",'kept,"), std::string::npos) << text;
    const ServiceHistory back = ReadServiceHistory(path());
    ASSERT_EQ(back.entries.size(), 1u);
    EXPECT_EQ(back.entries[0], e);
}

// An erased tracer answers with a serial number of NUL or 0xFF bytes: its row is written as
// text the record reads back, not as a damaged row.
TEST_F(ServiceRecordTest, BytesThatAreNoTextAreWrittenAsTheReplacementCharacter) {
    const std::string replacement = "\xEF\xBF\xBD";
    ServiceEntry e = Upgrade(std::string(3, '\0'));
    e.tracerType = "\xFF";
    std::string error;
    ASSERT_TRUE(ServiceRecord(path()).append(e, error)) << error;
    const ServiceHistory back = ReadServiceHistory(path());
    EXPECT_TRUE(back.damagedLines.empty());
    ASSERT_EQ(back.entries.size(), 1u);
    EXPECT_EQ(back.entries[0].serialNumber, replacement + replacement + replacement);
    EXPECT_EQ(back.entries[0].tracerType, replacement);
}

TEST_F(ServiceRecordTest, TheRecordLivesBesideTheErrorLog) {
    VirtualClock clock;
    ClockLocalTime localTime(clock, 46188.0);
    ErrorLog log(folder.path() / "data", localTime);
    EXPECT_EQ(ServiceRecord::besideErrorLog(log).file(),
              folder.path() / "data" / "ServiceRecord.csv");
}

TEST_F(ServiceRecordTest, ARowWaitsWhileAnotherProgramHoldsTheRecord) {
    LockedAppendFile other;
    std::string error;
    ASSERT_TRUE(other.open(path(), error)) << error;
    std::thread writer([&] {
        std::string writerError;
        EXPECT_TRUE(ServiceRecord(path()).append(Upgrade("VT500456"), writerError)) << writerError;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(folder.read(ServiceRecord::kFileName), "");  // neither header nor row yet
    other.close();
    writer.join();
    EXPECT_EQ(ReadServiceHistory(path()).entries, std::vector<ServiceEntry>{Upgrade("VT500456")});
}

#ifndef _WIN32
// Programs that append at the same moment take turns: one header, and every row whole.
TEST_F(ServiceRecordTest, ProgramsAppendingTogetherNeverMixTheirRows) {
    constexpr int kPrograms = 4;
    constexpr int kRows = 30;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kPrograms; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[1]);
            char go;
            (void)::read(ready[0], &go, 1);  // all start together
            bool ok = true;
            for (int r = 0; r < kRows; ++r) {
                ServiceEntry e = Upgrade("VT" + std::to_string(p) + "-" + std::to_string(r));
                e.reason = std::string(20000, static_cast<char>('a' + p));  // many pages a row
                std::string error;
                ok = ServiceRecord(path()).append(e, error) && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(ready[0]);
    ::close(ready[1]);  // the end of the pipe lets every child go at once
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::string text = folder.read(ServiceRecord::kFileName);
    EXPECT_EQ(text.rfind(kHeader), 3u);  // one header, after the byte order mark
    const ServiceHistory history = ReadServiceHistory(path());
    ASSERT_TRUE(history.ok);
    ASSERT_EQ(history.entries.size(), static_cast<std::size_t>(kPrograms * kRows));
    for (const ServiceEntry& e : history.entries) {
        const char owner = static_cast<char>('a' + (e.serialNumber[2] - '0'));
        EXPECT_EQ(e.reason, std::string(20000, owner)) << e.serialNumber;
        EXPECT_EQ(e.durationSeconds, "312.4");
    }
}

#endif

}  // namespace
