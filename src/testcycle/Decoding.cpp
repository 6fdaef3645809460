#include "testcycle/Decoding.h"

#include "base/NumberFormat.h"
#include "base/Panel.h"
#include "tracer/TracerHeader.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Reaches the error exit of the conversion or decoding that raised it; never leaves it.
struct ConversionFailed {};

constexpr float kLogFallback = -55.0f;
constexpr int kCoefficientCount = 16;
// The reading index is a 16-bit counter: the last index it can reach.
constexpr std::int32_t kLastReadingIndex = 32767;
// A raw count above this at the end of a milliamp/volt log is a disconnected input.
constexpr float kDisconnectedCount = 64000.0f;

constexpr std::int16_t kSensorPolynomial0 = 0;
constexpr std::int16_t kSensorPolynomial = 1;
constexpr std::int16_t kSensorLogPolynomial = 2;
constexpr std::int16_t kSensorCompensated = 3;
constexpr std::int16_t kSensorCrossPolynomial = 4;
constexpr std::int16_t kSensorRawOnly = 5;
constexpr std::int16_t kSensorMilliampVolt = 6;

const char* const kNoValidDataText =
    "No Valid Data Found.  <Strip trailing disconnect mAV data routine>";
const char* const kNoValidDataTitle = "Error in mAV Tracer Data";

// An arithmetic result that overflowed (or is no number) is an error.
double Checked(double value) {
    if (!std::isfinite(value)) throw ConversionFailed{};
    return value;
}

// The double stored as a single; a value beyond the single range is an overflow.
float ToSingle(double value) {
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(FLT_MAX)) {
        throw ConversionFailed{};
    }
    return static_cast<float>(value);
}

double Coefficient(const ChannelRecord& channel, int k) {
    if (k < 0 || k >= kCoefficientCount) throw ConversionFailed{};
    return static_cast<double>(channel.Coefficients[static_cast<std::size_t>(k)]);
}

ChannelRecord& ChannelAt(TracerHeader& header, int ch) {
    if (ch < 0 || ch > 1) throw ConversionFailed{};
    return header.Info.Channel[static_cast<std::size_t>(ch)];
}

float& At(std::vector<float>& values, std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(values.size())) throw ConversionFailed{};
    return values[static_cast<std::size_t>(index)];
}

// The calibration gain of a polynomial conversion: a gain of 0 is taken as 1 and stored so.
double UsableGain(ChannelRecord& channel) {
    if (channel.CalGain == 0.0f) channel.CalGain = 1.0f;
    return static_cast<double>(channel.CalGain);
}

double Calibrated(double y, ChannelRecord& channel) {
    const double gain = UsableGain(channel);
    return static_cast<double>(ToSingle(y)) * gain + static_cast<double>(channel.CalOffset);
}

// Sizes the decoded arrays: channel 0 always to 0 .. ReadingCount + 1, channel 1 only with two
// channels (else to 0 .. 1); every entry 0.
void SizeReadings(TracerHeader& header) {
    const std::int64_t count = header.Info.ReadingCount;
    if (count + 2 < 1) throw ConversionFailed{};
    const std::size_t size = static_cast<std::size_t>(count + 2);
    header.Readings0.assign(size, 0.0f);
    header.Readings1.assign(header.Info.ChannelCount == 1 ? 2 : size, 0.0f);
}

void DecodeChannel0(TracerHeader& header, std::int32_t i) {
    const float raw = At(header.RawReadings0, i);
    float& out = At(header.Readings0, i);
    switch (header.Info.Channel[0].SensorCode) {
        case kSensorPolynomial0:
        case kSensorPolynomial: {
            const std::optional<float> value = PolynomialReading(header, raw, 0);
            if (!value) throw ConversionFailed{};
            out = *value;
            break;
        }
        case kSensorLogPolynomial:
            out = LogPolynomialReading(header, raw, 0);
            break;
        case kSensorMilliampVolt:
            break;  // the input is decoded on channel 1
        default:
            out = raw;
            break;
    }
}

void DecodeChannel1(TracerHeader& header, std::int32_t i) {
    const float raw = At(header.RawReadings1, i);
    const float t = At(header.Readings0, i);
    float& out = At(header.Readings1, i);
    const ChannelRecord& channel = header.Info.Channel[1];
    switch (channel.SensorCode) {
        case kSensorPolynomial: {
            const std::optional<float> value = PolynomialReading(header, raw, 1);
            if (!value) throw ConversionFailed{};
            out = *value;
            break;
        }
        case kSensorLogPolynomial:
            out = LogPolynomialReading(header, raw, 1);
            break;
        case kSensorCompensated:
            if (header.TracerType == kTracerTypeVANTO) {
                out = ToSingle(CompensatedReading(header, raw, t));
            }
            break;
        case kSensorCrossPolynomial:
            out = ToSingle(CrossPolynomialReading(header, raw, t));
            break;
        case kSensorMilliampVolt: {
            // A 4-to-20 value mapped linearly onto the span from C(14) to C(15).
            const double v = CompensatedReading(header, raw, t);
            const double low = Coefficient(channel, 14);
            const double high = Coefficient(channel, 15);
            out = ToSingle(Checked(low + (high - low) * (v - 4.0) / 16.0));
            break;
        }
        default:
            break;  // channel 1 left 0
    }
}

// A milliamp/volt tracer whose input was disconnected logs counts near full scale at the end
// of its run: they are dropped from the reading count. When that would leave one reading or
// none, the operator is told and every reading is kept.
void StripTrailingDisconnect(TracerHeader& header, Panel& panel) {
    TracerInfo& info = header.Info;
    if (info.Channel[0].SensorCode != kSensorMilliampVolt) return;
    const double mode = RoundHalfEven(static_cast<double>(info.Channel[0].Coefficients[11]));
    if (mode != 2.0 && mode != 3.0) return;

    const std::int32_t all = info.ReadingCount;
    while (At(header.RawReadings0, static_cast<std::int64_t>(info.ReadingCount) - 1) >
           kDisconnectedCount) {
        info.ReadingCount -= 1;
        if (info.ReadingCount <= 1) {
            panel.showMessage(kNoValidDataText, kNoValidDataTitle, MsgIcon::Critical,
                              MsgButtons::Ok);
            info.ReadingCount = all;
            return;
        }
    }
}

}  // namespace

std::optional<float> PolynomialReading(TracerHeader& header, float raw, int ch) {
    try {
        ChannelRecord& channel = ChannelAt(header, ch);
        const double r = static_cast<double>(raw);
        double y = Coefficient(channel, 0);
        double power = 1.0;
        for (int k = 1; k <= channel.TermCount; ++k) {
            power = Checked(power * r);
            y = Checked(y + Coefficient(channel, k) * power);
        }
        return ToSingle(Calibrated(y, channel));
    } catch (const ConversionFailed&) {
        return std::nullopt;
    }
}

float LogPolynomialReading(TracerHeader& header, float raw, int ch) {
    try {
        ChannelRecord& channel = ChannelAt(header, ch);
        const double r = static_cast<double>(raw);
        const double c0 = Coefficient(channel, 0);
        if (c0 - r == 0.0) throw ConversionFailed{};  // division by zero
        const double resistance = Checked(c0 * r / (c0 - r));
        if (resistance <= 0.0) return kLogFallback;

        const double l = Checked(std::log(resistance));
        double y = Coefficient(channel, 1);
        double power = 1.0;
        for (int k = 2; k <= channel.TermCount + 1; ++k) {
            power = Checked(power * l);
            y = Checked(y + Coefficient(channel, k) * power);
        }
        return ToSingle(Calibrated(y, channel));
    } catch (const ConversionFailed&) {
        return kLogFallback;
    }
}

double CompensatedReading(const TracerHeader& header, float raw, float t) {
    try {
        const ChannelRecord& c = header.Info.Channel[1];
        const double d = Checked(25.0 - static_cast<double>(t));
        const double x = Checked(static_cast<double>(raw) + Coefficient(c, 11));
        double p = Coefficient(c, 0);
        double power = 1.0;
        for (int k = 1; k <= 6; ++k) {
            power = Checked(power * x);
            p = Checked(p + Coefficient(c, k) * power);
        }
        const double h = Checked(p + Coefficient(c, 7) * d + Coefficient(c, 8) * d * d +
                                 Coefficient(c, 9) * d * p + Coefficient(c, 10) * d * p * p);
        return Checked(static_cast<double>(c.CalGain) * h + static_cast<double>(c.CalOffset));
    } catch (const ConversionFailed&) {
        return 0.0;
    }
}

double CrossPolynomialReading(const TracerHeader& header, float raw, float t) {
    const double r = static_cast<double>(raw);
    try {
        const ChannelRecord& c = header.Info.Channel[1];
        const double tt = static_cast<double>(t);
        auto C = [&c](int k) { return Coefficient(c, k); };
        const double a0 =
            ((((((C(9) * tt + C(8)) * tt + C(7)) * tt + C(6)) * tt + C(5)) * tt + C(4)) * tt);
        const double a1 = ((C(3) * r + C(2)) * r + C(1)) * r + C(0);
        const double a2 = (C(11) * r * tt + C(10)) * r * tt;
        const double a3 = C(12) * r * r * tt;
        const double a4 = C(13) * r * tt * tt;
        const double f = Checked(a0 + a1 + a2 + a3 + a4);
        return f > 500.0 ? r : f;
    } catch (const ConversionFailed&) {
        return r;
    }
}

bool DecodeReadings(TracerHeader& header, Panel& panel) {
    try {
        TracerInfo& info = header.Info;
        SizeReadings(header);
        if (static_cast<std::int64_t>(info.ReadingCount) - 1 > kLastReadingIndex) {
            // The 16-bit reading index cannot reach this count: nothing is decoded and the
            // sized readings stay 0.
            return false;
        }
        for (std::int32_t i = 0; i < info.ReadingCount; ++i) {
            DecodeChannel0(header, i);
            if (info.ChannelCount == 2) DecodeChannel1(header, i);
        }
        StripTrailingDisconnect(header, panel);
        return true;
    } catch (const ConversionFailed&) {
        return false;
    }
}
