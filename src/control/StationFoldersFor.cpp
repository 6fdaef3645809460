#include "control/StationFoldersFor.h"

#include "control/HexFolderMemory.h"
#include "platform/FileLocations.h"
#include "tracer/BatterySettings.h"

StationFolders StationFoldersFor(const FileLocations& files) {
    std::filesystem::path dialog = HexFolderMemory(files.userConfig).folder();
    if (dialog.empty()) dialog = files.dialog;
    return StationFolders(dialog, files.settingsFolder(kBatterySettingsFileName), files.data);
}
