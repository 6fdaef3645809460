// The interface settings file on any content.

#include "FuzzSupport.h"
#include "base/ErrorLog.h"
#include "base/LocalTime.h"
#include "base/VirtualClock.h"
#include "link/backends/InterfaceSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static VirtualClock clock;
    static ClockLocalTime localTime(clock, 46188.5);
    EmptyScratchFolder();
    WriteScratchFile("Interface.ini", std::string(reinterpret_cast<const char*>(data), size));
    ErrorLog log(ScratchFolder(), localTime);

    const InterfaceSettings settings = ReadInterfaceSettings(ScratchFolder(), log);

    // The eight product IDs of the cradles stay inside 16 bits.
    FUZZ_CHECK(settings.productIdBase <= 0xFFFF - 7);
    return 0;
}
