#pragma once

#include <string>

struct DisplaySettings;

// Formatters of the displayed readings: each limits the caller's value in place to its range
// (temperature -100..500, humidity -2..110, pressure -50..250; NaN becomes the lowest limit) and
// formats it with "###0.00", optionally followed by the unit.
std::string FormatTemperature(const DisplaySettings& display, float& value, bool withUnit);
std::string FormatHumidity(const DisplaySettings& display, float& value, float temperature,
                           bool withUnit);
std::string FormatPressure(const DisplaySettings& display, float& value, bool withUnit);
