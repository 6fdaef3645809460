// The folders a front end gives its station: where the file dialog opens, where "Battery.ini"
// is read and where "ErrLog.txt" is written.

#include "control/HexFolderMemory.h"
#include "control/StationFoldersFor.h"
#include "platform/FileLocations.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(StationFoldersFor, TheDialogOpensInTheFolderOfTheLastFirmwareFileWhileItIsThere) {
    TempFolder root;
    FileLocations files;
    files.dialog = root.path() / "home";
    files.userSettings = root.path() / "config";
    files.systemSettings = root.path() / "etc";
    files.data = root.path() / "data";
    files.userConfig = root.path() / "config";
    std::filesystem::create_directories(files.systemSettings);
    std::ofstream(files.systemSettings / "Battery.ini") << "";

    StationFolders folders = StationFoldersFor(files);
    EXPECT_EQ(folders.program, files.dialog);  // nothing chosen yet
    // Battery.ini is read where the settings files are looked for: the system's folder, which
    // holds it.
    EXPECT_EQ(folders.batterySettings, files.systemSettings);
    EXPECT_EQ(folders.log, files.data);

    const auto firmware = root.path() / "firmware";
    std::filesystem::create_directories(firmware);
    ASSERT_TRUE(HexFolderMemory(files.userConfig).keep(firmware));
    EXPECT_EQ(StationFoldersFor(files).program, firmware);

    std::filesystem::remove(firmware);  // gone: the first dialog folder again
    EXPECT_EQ(StationFoldersFor(files).program, files.dialog);
}

}  // namespace
