#pragma once

#include <cstdint>
#include <string>

struct Station;
struct FirmwareImport;

// What a load got through: the blocks the upload of the image sends and how many of them the
// tracer acknowledged.
struct LoadFigures {
    std::int32_t blocksInImage = 0;
    std::int32_t blocksAcknowledged = 0;
};

// Loads an image that CheckFirmwareFile accepted from the file `fileName` into the tracer: upload
// in 64-byte blocks, read-back verification and reboot. The outcome is FirmwareLoaded (True only
// after a verified load whose reboot was acknowledged); every exit unlocks the buttons and
// restores the default pointer. `modelName` names the tracer model in the messages. An
// unexpected error ends the load through its error exit, with the error's description in the
// box.
LoadFigures LoadNewFirmware(Station& station, const FirmwareImport& image,
                            const std::string& fileName, const std::string& modelName);
