#include "control/NextTracer.h"

#include "base/Clock.h"
#include "base/Delay.h"
#include "tracer/HeaderRead.h"
#include "tracer/Station.h"

namespace {
constexpr std::int16_t kNoAnswer = 3;
constexpr std::int16_t kUnexpected = 2;

// The serial number of the tracer in the cradle: empty when nothing answers; when something
// answers whose serial number cannot be read, nothing.
std::optional<std::string> Look(Station& station) {
    const std::int16_t status = ReadTracerHeader(station);
    if (status == kNoAnswer || status == kUnexpected) return std::string();
    if (station.header.Info.SerialNumber.empty()) return std::nullopt;
    return station.header.Info.SerialNumber;
}
}  // namespace

std::optional<std::string> WaitForNextTracer(Station& station, const std::string& lastSerial,
                                             const std::function<void(TracerWait)>& onWait,
                                             const std::function<bool()>& cancelled) {
    TracerWait wait = TracerWait::TakeOut;
    if (onWait) onWait(wait);
    for (;;) {
        if (cancelled && cancelled()) return std::nullopt;
        const double lookedAt = station.clock.now();
        const std::optional<std::string> serial = Look(station);
        if (cancelled && cancelled()) return std::nullopt;
        const bool empty = serial && serial->empty();
        if (wait == TracerWait::TakeOut) {
            if (empty) {
                wait = TracerWait::PutIn;
                if (onWait) onWait(wait);
            }
        } else if (serial && !empty && *serial != lastSerial) {
            return serial;
        }
        const double rest = lookedAt + next_tracer::kLookEvery - station.clock.now();
        if (rest > 0.0) Delay(station.clock, static_cast<float>(rest));
    }
}
