#include "tracer/DisplaySettings.h"
#include "tracer/Units.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

enum class Quantity { Temperature, Humidity, Pressure };

std::string Format(Quantity q, const DisplaySettings& display, float& value, bool withUnit) {
    switch (q) {
        case Quantity::Temperature: return FormatTemperature(display, value, withUnit);
        case Quantity::Humidity: return FormatHumidity(display, value, 99.0f, withUnit);
        case Quantity::Pressure: return FormatPressure(display, value, withUnit);
    }
    return {};
}

struct Case {
    Quantity quantity;
    float value;
    bool withUnit;
    const char* text;
    float limited;  // the caller's variable afterwards
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Units, LimitsFormatsAndLabels) {
    const Case cases[] = {
        {Quantity::Temperature, 23.456f, true, "23.46°C", 23.456f},
        {Quantity::Temperature, 612.0f, true, "500.00°C", 500.0f},
        {Quantity::Temperature, -273.0f, false, "-100.00", -100.0f},
        {Quantity::Temperature, 500.0f, false, "500.00", 500.0f},
        {Quantity::Temperature, -100.0f, false, "-100.00", -100.0f},
        {Quantity::Temperature, -5.5f, false, "-5.50", -5.5f},
        {Quantity::Temperature, 0.0f, false, "0.00", 0.0f},
        {Quantity::Temperature, 123.456f, false, "123.46", 123.456f},
        {Quantity::Temperature, kNaN, true, "-100.00°C", -100.0f},
        {Quantity::Humidity, 45.0f, true, "45.00% RH", 45.0f},
        {Quantity::Humidity, 115.0f, false, "110.00", 110.0f},
        {Quantity::Humidity, -3.0f, false, "-2.00", -2.0f},
        {Quantity::Humidity, 110.0f, false, "110.00", 110.0f},
        {Quantity::Humidity, kNaN, false, "-2.00", -2.0f},
        {Quantity::Pressure, 14.7f, true, "14.70 PSIA", 14.7f},
        {Quantity::Pressure, 300.0f, false, "250.00", 250.0f},
        {Quantity::Pressure, -60.0f, true, "-50.00 PSIA", -50.0f},
        {Quantity::Pressure, -50.0f, false, "-50.00", -50.0f},
        {Quantity::Pressure, kNaN, false, "-50.00", -50.0f},
    };
    const DisplaySettings display;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float value = c.value;
        EXPECT_EQ(Format(c.quantity, display, value, c.withUnit), c.text);
        EXPECT_EQ(value, c.limited);
    }
}

TEST(Units, DecimalSeparatorOfTheSettings) {
    DisplaySettings display;
    display.DecimalSeparator = ",";
    float t = 21.5f;
    EXPECT_EQ(FormatTemperature(display, t, true), "21,50°C");
}

TEST(Units, HumidityIgnoresTheTemperature) {
    const DisplaySettings display;
    for (float temperature : {-40.0f, 25.0f, kNaN}) {
        float value = 60.126f;
        EXPECT_EQ(FormatHumidity(display, value, temperature, true), "60.13% RH");
    }
}

}  // namespace
