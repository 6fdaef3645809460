// The firmware file import on any text. The input is the file, lengthened with blank lines to the
// shortest length a firmware file may have, so that every input is parsed.

#include "FuzzSupport.h"
#include "firmware/HexImport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.size() < hex_import::kMinimumFileLength) {
        text.append(static_cast<std::size_t>(hex_import::kMinimumFileLength) - text.size(), '\n');
    }
    const FirmwareImport image = ImportFirmwareFile(WriteScratchFile("firmware.hex", text));

    // What the upload relies on when the import succeeds.
    if (image.outcome == HexImportOutcome::Imported) {
        FUZZ_CHECK(image.FirmwareImage.size() == static_cast<std::size_t>(hex_import::kImageSize));
        FUZZ_CHECK(image.ImageLength >= 0 && image.ImageLength <= hex_import::kMaximumDataLength);
        for (std::int32_t i = 0; i < hex_import::kFillLength; ++i) {
            FUZZ_CHECK(image.FirmwareImage[static_cast<std::size_t>(image.ImageLength + i)] == 0xFF);
        }
        FUZZ_CHECK(image.ImageLength == 0 ||
                   (image.ImageStartAddress >= -32768 && image.ImageStartAddress <= 32767));

        // A DOS end-of-file character on a last line of its own changes nothing.
        if (text.back() == '\n' || text.back() == '\r') {
            const FirmwareImport ended =
                ImportFirmwareFile(WriteScratchFile("firmware.hex", text + "\x1A"));
            FUZZ_CHECK(ended.outcome == HexImportOutcome::Imported);
            FUZZ_CHECK(ended.ImageLength == image.ImageLength &&
                       ended.FirmwareImage == image.FirmwareImage);
        }
    }
    return 0;
}
