#include "control/StationFoldersFor.h"

#include "platform/FileLocations.h"
#include "tracer/BatterySettings.h"

StationFolders StationFoldersFor(const FileLocations& files) {
    return StationFolders(files.dialog, files.settingsFolder(BatterySettingsFileName), files.data);
}
