#include "firmware/FirmwareFileCheck.h"

#include "base/Panel.h"
#include "firmware/HexImport.h"
#include "firmware/LoadAbort.h"
#include "tracer/Station.h"

#include <filesystem>

namespace {
const char* const kInvalidFileTitle = "Error: Invalid File";
const char* const kTooShortBefore = "File length is to short to be a valid ";
const char* const kTooShortAfter = " microprocessor firmware file.";
const char* const kNotContiguous = "Data Addresses are not contiguous!  Aborting Load.";
const char* const kNotContiguousTitle = "Error: Procedure can not yet handle variant addresses.";
const char* const kNoData = "The file holds no firmware bytes in its data records.";

void Refuse(Station& station, const std::string& text, const std::string& title) {
    station.panel.showMessage(text, title, MsgIcon::Critical, MsgButtons::Ok);
    EndFirmwareLoad(station);
}
}  // namespace

bool CheckFirmwareFile(Station& station, const std::string& fileName, const std::string& modelName,
                       FirmwareImport& image) {
    image = ImportFirmwareFile(std::filesystem::u8path(fileName));
    // Without firmware bytes the upload would write a block of fill bytes at a made-up address.
    const bool noData =
        image.outcome == HexImportOutcome::Imported && image.ImageLength == 0;
    if (image.outcome == HexImportOutcome::Imported && !noData) return true;

    BeginFirmwareLoad(station);
    switch (image.outcome) {
        case HexImportOutcome::TooShort:
            Refuse(station, kTooShortBefore + modelName + kTooShortAfter, kInvalidFileTitle);
            break;
        case HexImportOutcome::NotContiguous:
            Refuse(station, kNotContiguous, kNotContiguousTitle);
            break;
        case HexImportOutcome::Imported:
            AbortFirmwareLoad(station, kNoData);
            break;
        case HexImportOutcome::CannotOpen:
        case HexImportOutcome::Failed:
            AbortFirmwareLoad(station, image.errorDescription);
            break;
    }
    return false;
}
