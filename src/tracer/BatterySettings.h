#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class ErrorLog;

// The battery model of the remaining-battery estimate, tunable through "Battery.ini".
struct BatterySettings {
    float BatteryHourlyDrain = 0.022f;
    float BatteryWakeDrain = 6.94E-07f;
    float BatteryReadingDrain = 1.875E-05f;
    float BatteryWakeScale = 1.25f;
    float BatteryCapacity = 48.0f;
};

// Sets the defaults, then reads "Battery.ini" from the program's folder. Errors (a missing file,
// a file that ends early) keep what was read so far and write one log entry under "frmControl",
// "InitVT3Battery" and `errLine`.
void InitVT3Battery(BatterySettings& settings, const std::filesystem::path& programFolder,
                    ErrorLog& log, std::int16_t errLine);

// The number at the start of the text after the first "=" of a field; 0 when there is none.
double ReadFieldValue(const std::string& field);
