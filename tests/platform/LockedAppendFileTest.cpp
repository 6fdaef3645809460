#include "platform/LockedAppendFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

TEST(LockedAppendFileTest, AppendsAtTheEndAndReportsTheEnd) {
    TempFolder folder;
    const auto path = folder.path() / "record.csv";
    {
        LockedAppendFile file;
        std::string error;
        ASSERT_TRUE(file.open(path, error)) << error;
        EXPECT_FALSE(file.size());  // created empty
        EXPECT_FALSE(file.lastByte());
        ASSERT_TRUE(file.append("first\n", error)) << error;
        EXPECT_EQ(file.size(), 6u);
        EXPECT_EQ(file.lastByte(), static_cast<std::uint8_t>('\n'));
    }
    LockedAppendFile again;
    std::string error;
    ASSERT_TRUE(again.open(path, error)) << error;
    ASSERT_TRUE(again.append("second", error)) << error;
    EXPECT_EQ(again.lastByte(), static_cast<std::uint8_t>('d'));
    again.close();
    EXPECT_EQ(folder.read("record.csv"), "first\nsecond");
}

TEST(LockedAppendFileTest, OpensNothingButARegularFile) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "folder.csv");
    std::vector<std::filesystem::path> cases = {
        folder.path() / "folder.csv",
        folder.path() / "missing" / "file.csv",   // its folder is not there
    };
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.csv").c_str(), 0600), 0);
    cases.push_back(folder.path() / "pipe.csv");  // would block a plain open for ever
#endif
    for (const auto& path : cases) {
        LockedAppendFile file;
        std::string error;
        EXPECT_FALSE(file.open(path, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        EXPECT_FALSE(file.isOpen());
    }
}

TEST(LockedAppendFileTest, ASecondWriterWaitsUntilTheFirstLetsGo) {
    TempFolder folder;
    const auto path = folder.path() / "record.csv";
    LockedAppendFile first;
    std::string error;
    ASSERT_TRUE(first.open(path, error)) << error;

    std::atomic<bool> opened{false};
    bool secondOk = false;
    std::thread second([&] {
        LockedAppendFile other;
        std::string otherError;
        secondOk = other.open(path, otherError, 10.0);
        opened = true;
        if (secondOk) other.append("B", otherError);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(opened);  // still waiting for the lock
    ASSERT_TRUE(first.append("A", error)) << error;
    first.close();
    second.join();
    EXPECT_TRUE(secondOk);
    EXPECT_EQ(folder.read("record.csv"), "AB");
}

TEST(LockedAppendFileTest, GivesUpWhenTheLockIsNotLetGo) {
    TempFolder folder;
    const auto path = folder.path() / "record.csv";
    LockedAppendFile first;
    std::string error;
    ASSERT_TRUE(first.open(path, error)) << error;
    LockedAppendFile second;
    EXPECT_FALSE(second.open(path, error, 0.05));
    EXPECT_EQ(error, "locked by another program");
}

}  // namespace
