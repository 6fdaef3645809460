#pragma once

#include <string>

struct Station;
struct FirmwareImport;

// The start of the status line of each acknowledged block ("Block Load OK: 64 of 25600 ...").
inline constexpr const char* kBlockLoadedText = "Block Load OK: ";

struct UploadResult {
    bool uploaded = false;         // every block acknowledged
    std::string abortDescription;  // why it stopped otherwise (empty when the tracer gave up)
};

// Sends the imported image in 64-byte blocks, each acknowledged with the sum of its bytes, from
// the image's start address on; the last block reaches into the 0xFF fill. A block that is not
// acknowledged is tried again after 1.5 s and then resent under a failure score: each failed
// block adds one, each acknowledged block takes one off; past 2 the upload pauses 2 s before the
// next try, past 3 it gives up. Counts acknowledged blocks in BlocksLoaded and reports progress
// in the status box and on the progress indicator, with the time left.
UploadResult UploadFirmwareBlocks(Station& station, const FirmwareImport& image);
