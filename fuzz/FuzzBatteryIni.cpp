// The battery settings file on any content.

#include "FuzzSupport.h"
#include "base/ErrorLog.h"
#include "tracer/BatterySettings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PutStartupFile("Battery.ini", data, size);
    ErrorLog log(ScratchFolder(), FixedLocalTime());

    BatterySettings settings;
    InitVT3Battery(settings, ScratchFolder(), log, 0);

    // The estimate divides by the capacity and multiplies by the others: every value is a
    // finite number, none of the last four is 0, and the first is the default or in its range.
    const BatterySettings defaults;
    const float values[] = {settings.BatteryHourlyDrain, settings.BatteryWakeDrain,
                            settings.BatteryReadingDrain, settings.BatteryWakeScale,
                            settings.BatteryCapacity};
    for (float v : values) FUZZ_CHECK(std::isfinite(v) && v != 0.0f);
    FUZZ_CHECK(settings.BatteryHourlyDrain == defaults.BatteryHourlyDrain ||
               (settings.BatteryHourlyDrain > 0.01f && settings.BatteryHourlyDrain < 0.05f));
    return 0;
}
