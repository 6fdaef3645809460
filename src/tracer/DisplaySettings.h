#pragma once

#include <string>

// Units and formats of the displayed readings, set once at start-up.
struct DisplaySettings {
    std::string TempUnit = "°C";
    std::string TempFormat = "###0.00";
    std::string HumidityUnit = "% RH";
    std::string HumidityFormat = "###0.00";
    std::string PressureUnit = "PSIA";
    std::string PressureFormat = "###0.00";
    // What the formats' "." shows as: the system's decimal separator once start-up has run.
    std::string DecimalSeparator = ".";
};
