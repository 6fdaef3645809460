#pragma once

#include "tracer/StationFolders.h"

struct FileLocations;

// The station's folders where the program keeps its files: the file dialog opens in the folder
// of the firmware file chosen last (kept in the user's configuration folder), else in the
// locations' first dialog folder; "Battery.ini" is read where the user's or the system's copy
// is, and "ErrLog.txt" is written to the data folder.
StationFolders StationFoldersFor(const FileLocations& files);
