#include "tracer/BatteryEstimate.h"

#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "tracer/Station.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr std::int64_t kSecondsPerHour = 3600;
// The tracer's own drain figure is trusted only inside this range.
constexpr double kLowestDrainRate = 0.01;
constexpr double kHighestDrainRate = 0.06;
// The pressure variant's measurement draws this many times the usual current.
constexpr double kPressureReadingFactor = 15.0;

// The hour a date value falls in, counted from the epoch of the date values.
std::int64_t WholeHour(double date) {
    const std::int64_t seconds = OleDate::toWholeSeconds(date);
    std::int64_t hour = seconds / kSecondsPerHour;
    if (seconds % kSecondsPerHour != 0 && seconds < 0) --hour;
    return hour;
}
}  // namespace

float EstimateBattery(Station& station) {
    const TracerInfo& info = station.header.Info;
    const BatterySettings& s = station.battery;

    std::int64_t hours = WholeHour(station.localTime.now()) - WholeHour(info.BatteryDate);
    if (hours < 1) hours = 1;

    const double drain = static_cast<double>(info.DrainRate);
    const double rate = (drain > kLowestDrainRate && drain < kHighestDrainRate)
                            ? drain
                            : static_cast<double>(s.BatteryHourlyDrain);
    const double wakes = static_cast<double>(info.WakeCount);
    const double readingFactor =
        station.header.TracerVariant == kVariantPressure ? kPressureReadingFactor : 1.0;

    const double used = rate * static_cast<double>(hours) +
                        static_cast<double>(s.BatteryReadingDrain) * wakes * readingFactor +
                        static_cast<double>(s.BatteryWakeDrain) *
                            (2.0 * wakes * static_cast<double>(s.BatteryWakeScale));

    const double capacity = static_cast<double>(s.BatteryCapacity);
    if (capacity == 0.0) return 0.0f;
    double fraction = (capacity - used) / capacity;
    // Limited before it is narrowed to single precision, which the limits survive unchanged.
    if (std::isnan(fraction) || fraction < 0.0) fraction = 0.0;
    if (fraction > 1.0) fraction = 1.0;
    return static_cast<float>(fraction) * 100.0f;
}
