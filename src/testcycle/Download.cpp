#include "testcycle/Download.h"

#include "base/Delay.h"
#include "testcycle/Decoding.h"
#include "tracer/Station.h"
#include "tracer/WireFrames.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::int32_t kLogAddress = 0x0300;  // where the log starts

// More readings than a 64 KB memory can hold cannot be sized for.
constexpr std::int64_t kMaxReadings = 65536;

constexpr float kSettlePause = 1.0f;
constexpr float kRetryPause = 0.25f;


// Raw and decoded arrays, all entries 0: channel 0 with indices 0 .. ReadingCount + 1, channel
// 1 the same with two channels and 0 .. 1 with one. A count that cannot size them leaves them
// as they were.
void SizeArrays(TracerHeader& header) {
    const std::int64_t count = header.Info.ReadingCount;
    if (count + 2 < 1 || count > kMaxReadings) return;
    const std::size_t size = static_cast<std::size_t>(count + 2);
    const std::size_t size1 = header.Info.ChannelCount == 1 ? 2 : size;
    header.RawReadings0.assign(size, 0.0f);
    header.Readings0.assign(size, 0.0f);
    header.RawReadings1.assign(size1, 0.0f);
    header.Readings1.assign(size1, 0.0f);
}

void SendLogRequest(Station& station, std::int32_t byteCount) {
    BuildReadFrame(station.buffers, station.codecs, kLogAddress, byteCount);
    station.transactions.SendCommand(ExpectedAnswer::Data(byteCount));
}

void Store(std::vector<float>& values, std::int64_t index, float word) {
    // A word whose index lies outside its array is dropped.
    if (index >= 0 && index < static_cast<std::int64_t>(values.size())) {
        values[static_cast<std::size_t>(index)] = word;
    }
}

// Unpacks the 16-bit words received into the raw arrays; returns the number of complete
// readings (word pairs with two channels). An odd last byte is ignored.
std::int64_t UnpackWords(Station& station) {
    FrameBuffers& buf = station.buffers;
    TracerHeader& header = station.header;
    const bool oneChannel = header.Info.ChannelCount == 1;
    const std::int64_t received =
        std::min<std::int64_t>(buf.RxLen, static_cast<std::int64_t>(buf.RxBuf.size()));
    std::int64_t index = 0;
    bool secondOfPair = false;
    for (std::int64_t pos = 0; pos + 1 < received; pos += 2) {
        const float word =
            static_cast<float>(station.codecs.BAtoL(static_cast<std::int32_t>(pos), 2));
        if (oneChannel) {
            Store(header.RawReadings0, index, word);
            ++index;
        } else if (!secondOfPair) {
            Store(header.RawReadings0, index, word);
            secondOfPair = true;
        } else {
            Store(header.RawReadings1, index, word);
            secondOfPair = false;
            ++index;
        }
    }
    return index;
}

// Runs one item of the download. An unexpected failure in it is skipped and the download goes
// on with the next item; false tells the caller that the item did not complete.
template <typename Item>
bool Skippable(Item&& item) {
    try {
        item();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::int16_t ReadTracerData(Station& station) {
    if (station.header.TracerType != kTracerTypeVANTO) return download_status::Downloaded;
    return ReadVT3Data(station);
}

std::int16_t ReadVT3Data(Station& station) {
    TracerInfo& info = station.header.Info;
    if (info.ReadingCount == 0) return download_status::TooFewReadings;

    Skippable([&] { SizeArrays(station.header); });
    Skippable([&] { Delay(station.clock, kSettlePause); });

    if (info.ChannelCount == 0) info.ChannelCount = 1;
    const std::int64_t byteCount = 2 * static_cast<std::int64_t>(info.ReadingCount) *
                                   static_cast<std::int64_t>(info.ChannelCount);
    // A count that no request can carry (negative, or beyond 32 bits) cannot be downloaded.
    if (byteCount < 0 || byteCount > std::numeric_limits<std::int32_t>::max()) {
        return download_status::TooFewReadings;
    }

    Transactions& link = station.transactions;
    for (int attempt = 0;;) {
        if (!Skippable([&] { SendLogRequest(station, static_cast<std::int32_t>(byteCount)); })) {
            // A request that broke off brought nothing that can be trusted.
            link.CommFailed = true;
            station.buffers.RxLen = 0;
        }
        if (station.buffers.RxLen >= byteCount && !link.CommFailed) break;
        Skippable([&] { Delay(station.clock, kRetryPause); });
        if (++attempt > 1) break;  // one repetition in all
    }

    std::int64_t readings = 0;
    Skippable([&] { readings = UnpackWords(station); });
    if (readings < info.ReadingCount) return download_status::TooFewReadings;
    if (link.CommFailed) return download_status::AnswerFailed;
    bool decoded = false;
    Skippable([&] { decoded = DecodeReadings(station.header, station.panel); });
    return decoded ? download_status::Downloaded : download_status::AnswerFailed;
}
