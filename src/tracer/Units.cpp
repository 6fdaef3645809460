#include "tracer/Units.h"

#include "base/NumberFormat.h"
#include "tracer/DisplaySettings.h"

#include <cmath>

namespace {

// Display limits of each quantity, in the tracer's own units.
constexpr float kTemperatureLowest = -100.0f;
constexpr float kTemperatureHighest = 500.0f;
constexpr float kHumidityLowest = -2.0f;
constexpr float kHumidityHighest = 110.0f;
constexpr float kPressureLowest = -50.0f;
constexpr float kPressureHighest = 250.0f;

// Limits the caller's value to [lowest, highest]; a value that is not a number becomes the
// lowest limit.
void Limit(float& value, float lowest, float highest) {
    if (value > highest) {
        value = highest;
    } else if (value < lowest || std::isnan(value)) {
        value = lowest;
    }
}

// Number of decimals a format such as "###0.00" asks for: the placeholders after its point.
int DecimalsOf(const std::string& format) {
    const std::size_t point = format.find('.');
    if (point == std::string::npos) return 0;
    return static_cast<int>(format.size() - point - 1);
}

std::string FormatReading(const DisplaySettings& display, float value, const std::string& format) {
    return FormatFixed(static_cast<double>(value), DecimalsOf(format), display.DecimalSeparator);
}

}  // namespace

std::string FormatTemperature(const DisplaySettings& display, float& value, bool withUnit) {
    Limit(value, kTemperatureLowest, kTemperatureHighest);
    std::string text = FormatReading(display, value, display.TempFormat);
    if (withUnit) text += display.TempUnit;
    return text;
}

std::string FormatHumidity(const DisplaySettings& display, float& value, float /*temperature*/,
                           bool withUnit) {
    Limit(value, kHumidityLowest, kHumidityHighest);
    std::string text = FormatReading(display, value, display.HumidityFormat);
    if (withUnit) text += display.HumidityUnit;
    return text;
}

std::string FormatPressure(const DisplaySettings& display, float& value, bool withUnit) {
    Limit(value, kPressureLowest, kPressureHighest);
    std::string text = FormatReading(display, value, display.PressureFormat);
    if (withUnit) text += " " + display.PressureUnit;
    return text;
}
