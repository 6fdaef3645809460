#include "record/ServiceRecord.h"

#include "record/RowId.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

ServiceEntry Entry(const std::string& serial, const std::string& operation,
                   const std::string& result) {
    ServiceEntry e;
    e.time = "2026-06-15T08:00:00Z";
    e.operation = operation;
    e.serialNumber = serial;
    e.result = result;
    e.reason = "Tracer Identified.";
    e.id = DerivedRowId({serial, operation, result}, 0);
    return e;
}

TEST(ServiceHistoryTest, ReadsEveryRowOrThoseOfOneTracer) {
    TempFolder folder;
    const ServiceRecord record(folder.path() / ServiceRecord::kFileName);
    const std::vector<ServiceEntry> written = {
        Entry("VT300123", "Identify", "SUCCESS"),
        Entry("VT500456", "Upgrade", "FAIL"),
        Entry("VT300123", "Test", "PASS"),
    };
    for (const ServiceEntry& e : written) {
        std::string error;
        ASSERT_TRUE(record.append(e, error)) << error;
    }
    EXPECT_EQ(ReadServiceHistory(record.file()).entries, written);
    const ServiceHistory one = ReadServiceHistory(record.file(), "VT300123");
    ASSERT_EQ(one.entries.size(), 2u);
    EXPECT_EQ(one.entries[0], written[0]);
    EXPECT_EQ(one.entries[1], written[2]);
    EXPECT_TRUE(ReadServiceHistory(record.file(), "VT999999").entries.empty());
}

TEST(ServiceHistoryTest, FindsColumnsByTheirNames) {
    TempFolder folder;
    // Another version's file: columns in another order, one unknown, one missing; no mark.
    const auto file = folder.write("ServiceRecord.csv",
                                   "Result,Serial Number,Colour,Operation\r\n"
                                   "PASS,VT300123,green,Test\r\n"
                                   "\r\n"
                                   "FAIL,VT300124\r\n");
    const ServiceHistory history = ReadServiceHistory(file);
    ASSERT_TRUE(history.ok);
    ASSERT_EQ(history.entries.size(), 2u);
    EXPECT_EQ(history.entries[0].result, "PASS");
    EXPECT_EQ(history.entries[0].serialNumber, "VT300123");
    EXPECT_EQ(history.entries[0].operation, "Test");
    EXPECT_EQ(history.entries[1].result, "FAIL");
    EXPECT_EQ(history.entries[1].operation, "");
}

TEST(ServiceHistoryTest, NoFileIsAnEmptyHistoryAndAFolderIsAnError) {
    TempFolder folder;
    const ServiceHistory none = ReadServiceHistory(folder.path() / "ServiceRecord.csv");
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.entries.empty());

    std::filesystem::create_directories(folder.path() / "ServiceRecord.csv");
    const ServiceHistory folderInstead = ReadServiceHistory(folder.path() / "ServiceRecord.csv");
    EXPECT_FALSE(folderInstead.ok);
    EXPECT_FALSE(folderInstead.error.empty());
}

}  // namespace
