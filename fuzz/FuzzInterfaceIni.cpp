// The interface settings file on any content.

#include "FuzzSupport.h"
#include "base/ErrorLog.h"
#include "link/backends/InterfaceSettings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PutStartupFile("Interface.ini", data, size);
    ErrorLog log(ScratchFolder(), FixedLocalTime());

    const InterfaceSettings settings = ReadInterfaceSettings(ScratchFolder(), log);

    // The eight product IDs of the cradles stay inside 16 bits.
    FUZZ_CHECK(settings.productIdBase <= 0xFFFF - 7);
    return 0;
}
