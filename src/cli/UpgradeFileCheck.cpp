#include "cli/UpgradeFileCheck.h"

#include "firmware/HexImport.h"

#include <filesystem>
#include <string>

std::string UpgradeFileProblem(const std::string& file) {
    const FirmwareImport image = ImportFirmwareFile(std::filesystem::u8path(file));
    const std::string named = "the firmware file " + file;
    switch (image.outcome) {
        case HexImportOutcome::Imported:
            if (image.ImageLength > 0) return {};
            return named + " holds no firmware bytes in its data records.";
        case HexImportOutcome::CannotOpen:
            return image.errorDescription;  // names the file and why it cannot be read
        case HexImportOutcome::TooShort:
            return named + " is too short to be a firmware file (" +
                   std::to_string(image.FileLength) + " bytes; at least " +
                   std::to_string(hex_import::kMinimumFileLength) + ").";
        case HexImportOutcome::NotContiguous:
            return named + ", line " + std::to_string(image.line) +
                   ": the data addresses are not contiguous.";
        case HexImportOutcome::Failed:
            break;
    }
    return named + ": " + image.errorDescription;
}
