#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class ErrorLog;

// The name of the battery model's settings file.
inline constexpr const char* kBatterySettingsFileName = "Battery.ini";

// The battery model of the remaining-battery estimate, tunable through "Battery.ini".
struct BatterySettings {
    float BatteryHourlyDrain = 0.022f;
    float BatteryWakeDrain = 6.94E-07f;
    float BatteryReadingDrain = 1.875E-05f;
    float BatteryWakeScale = 1.25f;
    float BatteryCapacity = 48.0f;
};

// Sets the defaults, then reads "Battery.ini" from `folder` (the program's own folder, or the
// user's or the system's for an installed program). Errors (a missing file, a file that ends
// early) keep what was read so far and write one log entry under "frmControl", "InitVT3Battery"
// and `errLine`.
void InitVT3Battery(BatterySettings& settings, const std::filesystem::path& folder,
                    ErrorLog& log, std::int16_t errLine);

// The number at the start of the text after the first "=" of a field; 0 when there is none.
double ReadFieldValue(const std::string& field);
