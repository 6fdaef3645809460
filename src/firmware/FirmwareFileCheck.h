#pragma once

#include <string>

struct Station;
struct FirmwareImport;

// The first step of a firmware load, before anything is sent to the tracer: the file named
// `fileName` is read whole and checked. True when `image` holds an image that will be loaded.
// Otherwise the file is refused as the load refuses it (its message box, the result box empty
// on white, FirmwareLoaded False, the buttons unlocked, the default pointer), and the tracer has
// not been touched. `modelName` names the tracer model in the messages.
bool CheckFirmwareFile(Station& station, const std::string& fileName, const std::string& modelName,
                       FirmwareImport& image);
