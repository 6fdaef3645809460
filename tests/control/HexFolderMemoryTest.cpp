#include "control/HexFolderMemory.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

OperationReport UpgradeWith(const std::string& file) {
    OperationReport report;
    report.operation = Operation::Upgrade;
    report.outcome = Outcome::Failed;
    report.hexFile = file;
    return report;
}

TEST(HexFolderMemoryTest, TheLastChosenFolderIsThereAtTheNextRun) {
    TempFolder folder;
    const auto firmware = folder.path() / "firmware files";
    std::filesystem::create_directories(firmware);
    const auto settings = folder.path() / "config" / "tracer-utility";  // not made yet
    {
        HexFolderMemory memory(settings);
        EXPECT_EQ(memory.folder(), std::filesystem::path());
        memory.operationEnded(UpgradeWith((firmware / "VT5 rev S.hex").u8string()));
    }
    HexFolderMemory nextRun(settings);
    EXPECT_EQ(nextRun.folder(), firmware);
}

TEST(HexFolderMemoryTest, OnlyAChosenFileOfAnUpgradeIsKept) {
    TempFolder folder;
    HexFolderMemory memory(folder.path());
    ASSERT_TRUE(memory.keep(folder.path()));
    OperationReport identify = UpgradeWith((folder.path() / "elsewhere" / "a.hex").u8string());
    identify.operation = Operation::Identify;
    memory.operationEnded(identify);
    memory.operationEnded(UpgradeWith(""));  // the dialog was cancelled
    EXPECT_EQ(memory.folder(), folder.path());
}

TEST(HexFolderMemoryTest, AFolderThatIsGoneOrAFileThatIsNotOneIsNoFolder) {
    TempFolder folder;
    HexFolderMemory memory(folder.path());
    ASSERT_TRUE(memory.keep(folder.path() / "removed"));
    EXPECT_EQ(memory.folder(), std::filesystem::path());

    folder.write(HexFolderMemory::kFileName, "[Upgrade]\nLastHexFolder=relative/path\n");
    EXPECT_EQ(memory.folder(), std::filesystem::path());
    std::filesystem::remove(folder.path() / HexFolderMemory::kFileName);
    std::filesystem::create_directories(folder.path() / HexFolderMemory::kFileName);
    EXPECT_EQ(memory.folder(), std::filesystem::path());
    EXPECT_FALSE(memory.keep(folder.path()));  // a folder stands where the file goes
}

}  // namespace
