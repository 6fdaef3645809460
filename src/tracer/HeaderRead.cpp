#include "tracer/HeaderRead.h"

#include "base/Delay.h"
#include "tracer/HeaderDecode.h"
#include "tracer/HeaderLayout.h"
#include "tracer/Station.h"
#include "tracer/WireFrames.h"

#include <exception>
#include <string>

namespace {
constexpr std::int32_t kHeaderAddress = 0;
constexpr float kRetryWait = 1.0f;

// What a sibling tracer model answers with instead of our header.
const std::string kSiblingMarker = "VT4";



// The answer starts with the sibling model's marker. A receive buffer too small to hold the
// marker cannot carry it.
bool IsSiblingAnswer(Station& station) {
    if (station.buffers.RxBuf.size() < kSiblingMarker.size()) return false;
    const auto length = static_cast<std::int32_t>(kSiblingMarker.size());
    return station.codecs.BAtoText(0, length, true) == kSiblingMarker;
}
}  // namespace

std::int16_t ReadTracerHeader(Station& station) {
    std::int16_t result = header_status::Unexpected;
    try {
        TracerInfo& info = station.header.Info;
        info.SensorKind = 0;
        info.SerialNumber.clear();
        info.ReadingCount = 0;
        result = ReadHeaderBlock(station);
        if (!info.SerialNumber.empty()) {
            if (!station.FirstAnswered) station.FirstAnswered = info;
            station.LastAnswered = info;
        }
    } catch (const std::exception&) {
        // An unexpected breakdown of the read is reported by its status alone.
        result = header_status::Unexpected;
    }
    return result;
}

std::int16_t ReadHeaderBlock(Station& station) {
    FrameBuffers& buf = station.buffers;
    Transactions& link = station.transactions;

    BuildReadFrame(buf, station.codecs, kHeaderAddress, header_layout::kBlockSize);
    const ExpectedAnswer header = ExpectedAnswer::Data(header_layout::kBlockSize);
    std::int16_t status = link.SendCommand(header);

    if (buf.RxLen != header_layout::kBlockSize || link.CommFailed) {
        Delay(station.clock, kRetryWait);
        status = link.SendCommand(header);
    }

    if (buf.RxLen < header_layout::kBlockSize || link.CommFailed) {
        status = header_status::Short;
        if (link.CommFailed) status = header_status::NoAnswer;
        if (buf.RxLen == 0) status = header_status::NoAnswer;
        if (IsSiblingAnswer(station)) status = header_status::Sibling;
        return status;
    }
    return Format_VT3_HeaderB(station);
}
