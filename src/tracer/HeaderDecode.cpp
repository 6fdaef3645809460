#include "tracer/HeaderDecode.h"

#include "base/CodePage.h"
#include "base/NumberFormat.h"
#include "base/OleDate.h"
#include "tracer/BatteryEstimate.h"
#include "tracer/HeaderLayout.h"
#include "tracer/Station.h"

#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <string>

namespace {
namespace L = header_layout;

const std::string kModule = "Utilities";
const std::string kProcedure = "Format_VT3_HeaderB";
const std::string kSubscriptOutOfRange = "Subscript out of range";
const std::string kOverflow = "Overflow";


constexpr int kAsciiZero = 48;
constexpr std::int16_t kSensorCodeHumidity = 3;
constexpr std::int16_t kSensorCodePressure = 4;
constexpr std::int16_t kSensorCodeMilliampVolt = 6;
constexpr int kCoefficients = 16;

// The decoder's steps over RxBuf. A step that fails is logged and the decoding goes on; the
// field of a failed step keeps what it held before.
class HeaderDecoder {
public:
    explicit HeaderDecoder(Station& station)
        : station_(station), rx_(station.buffers.RxBuf), codecs_(station.codecs) {}

    std::int16_t run();

private:
    // RxBuf(index) into `field`; False and a failed step when the index lies outside the
    // buffer.
    template <typename T>
    bool byteInto(std::int32_t index, T& field) {
        if (index < 0 || static_cast<std::size_t>(index) >= rx_.size()) {
            fail(kSubscriptOutOfRange);
            return false;
        }
        field = static_cast<T>(rx_[static_cast<std::size_t>(index)]);
        return true;
    }

    void fail(const std::string& description) {
        failed_ = true;
        station_.log.LogError(kModule, kProcedure, 0, description);
    }

    // Runs one step, turning anything it throws into a failed step.
    template <typename Step>
    void step(Step&& body) {
        try {
            body();
        } catch (const std::exception& e) {
            fail(e.what());
        }
    }

    void decodeChannel(int c);
    void countPerChannel();
    void storeBatteryRemaining();

    Station& station_;
    const std::vector<std::uint8_t>& rx_;
    Codecs& codecs_;
    bool failed_ = false;
};

std::int16_t HeaderDecoder::run() {
    TracerHeader& h = station_.header;
    TracerInfo& info = h.Info;

    step([&] { info.HeaderCorrupt = false; });
    step([&] {
        info.StartDelay = codecs_.BAtoL(L::StartDelay, 3);
        info.SampleInterval = codecs_.BAtoL(L::SampleInterval, 2);
    });
    step([&] {
        info.ReadingCount = static_cast<std::int32_t>(
            RoundHalfEven(static_cast<double>(codecs_.BAtoL(L::kLoggedBytes, 2)) / 2.0));
    });
    step([&] { info.WakeCount = codecs_.BAtoL(L::WakeCount, L::kWakeCountBytes); });
    step([&] { info.StartTime = codecs_.BAtoDate(L::StartTime); });
    step([&] {
        info.SerialNumber = codecs_.BAtoText(L::SerialNumber, L::kTextLength, true);
        info.TracerLabel = codecs_.BAtoText(L::TracerLabel, L::kTextLength, false);
        info.FirmwareRevision = codecs_.BAtoText(L::FirmwareRevision, 1, false);
    });
    step([&] { info.BatteryDate = codecs_.BAtoDate(L::BatteryDate); });
    step([&] { byteInto(L::StatusByte, info.StatusByte); });
    step([&] { info.DrainRate = codecs_.BAtoSingle(L::DrainRate); });
    step([&] {
        if (!info.HeaderCorrupt) info.HeaderCorrupt = CheckHeaderSanity(station_);
    });
    step([&] {
        // The digit's value as it stands: any byte gives -48..207, which the count holds.
        std::int16_t digit = 0;
        if (byteInto(L::ChannelCount, digit)) {
            info.ChannelCount = static_cast<std::int16_t>(digit - kAsciiZero);
        }
    });
    step([&] { countPerChannel(); });
    step([&] { h.TracerVariant = kVariantPlain; });
    for (int c = 0; c < 2; ++c) decodeChannel(c);
    step([&] {
        if (info.ChannelCount == 2) h.TracerVariant = kVariantTwoTemperatures;
    });
    step([&] {
        switch (info.Channel[0].SensorCode) {
            case kSensorCodeHumidity:
                h.TracerVariant = kVariantHumidity;
                break;
            case kSensorCodePressure:
                h.TracerVariant = kVariantPressure;
                break;
            case kSensorCodeMilliampVolt:
                h.TracerVariant = kVariantMilliampVolt;
                break;
            default:
                break;
        }
    });
    step([&] {
        if (h.TracerVariant == kVariantTwoTemperatures) {
            info.SensorKind = kSensorKindSecondTemperature;
        }
    });
    step([&] { storeBatteryRemaining(); });

    return failed_ ? header_status::DecodeFailed : header_status::Ok;
}

// With two channels the logged readings alternate between them: half of them belong to each.
// An odd total rounded up is taken back by one, except for the smallest counts.
void HeaderDecoder::countPerChannel() {
    TracerInfo& info = station_.header.Info;
    const std::int16_t channels = info.ChannelCount == 0 ? 1 : info.ChannelCount;
    if (channels != 2) return;
    const bool odd = info.ReadingCount % 2 != 0;
    info.ReadingCount =
        static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(info.ReadingCount) / 2.0));
    if (odd && info.ReadingCount > 3) info.ReadingCount -= 1;
}

void HeaderDecoder::decodeChannel(int c) {
    ChannelRecord& ch = station_.header.Info.Channel[static_cast<std::size_t>(c)];
    const std::int32_t base = L::kChannel0 + L::kChannelSize * c;
    step([&] { byteInto(base + L::kChannelSensorCode, ch.SensorCode); });
    step([&] { byteInto(base + L::kChannelTermCount, ch.TermCount); });
    step([&] {
        for (int k = 0; k < kCoefficients; ++k) {
            ch.Coefficients[static_cast<std::size_t>(k)] =
                codecs_.BAtoSingle(base + L::kChannelCoefficients + 4 * k);
        }
    });
    step([&] { ch.CalOffset = codecs_.BAtoSingle(base + L::kChannelCalOffset); });
    step([&] { ch.CalGain = codecs_.BAtoSingle(base + L::kChannelCalGain); });
}

void HeaderDecoder::storeBatteryRemaining() {
    const double percent = RoundHalfEven(static_cast<double>(EstimateBattery(station_)));
    if (!(percent >= std::numeric_limits<std::int16_t>::min() &&
          percent <= std::numeric_limits<std::int16_t>::max())) {
        fail(kOverflow);
        return;
    }
    station_.header.Info.BatteryRemaining = static_cast<std::int16_t>(percent);
}
}  // namespace

std::int16_t Format_VT3_HeaderB(Station& station) {
    try {
        return HeaderDecoder(station).run();
    } catch (const std::exception&) {
        // Only the logging of a failed step can get here.
        return header_status::DecodeFailed;
    }
}

bool CheckHeaderSanity(Station& station) {
    try {
        const TracerInfo& info = station.header.Info;
        for (char32_t ch : CodePage::Decode(info.SerialNumber)) {
            if (ch < U'0' || ch > 127) return true;
        }
        return !OleDate::isValid(info.StartTime);
    } catch (const std::exception&) {
        return true;
    }
}
