#include "firmware/ReadBackVerify.h"

#include "base/Delay.h"
#include "base/Panel.h"
#include "firmware/FirmwareFrames.h"
#include "firmware/HexImport.h"
#include "tracer/Station.h"

#include <algorithm>

namespace {
constexpr float kSecondTryWait = 1.0f;

void SendReadBack(Station& station, std::int32_t length) {
    station.buffers.RxLen = length;
    station.transactions.SendCommandLine(true, true);
}

bool ReadBackMatches(const FrameBuffers& buf, const FirmwareImport& image) {
    const std::int32_t length = image.ImageLength;
    if (buf.RxLen < length || buf.RxBuf.size() < static_cast<std::size_t>(length) ||
        image.FirmwareImage.size() < static_cast<std::size_t>(length)) {
        return false;
    }
    return std::equal(buf.RxBuf.begin(), buf.RxBuf.begin() + length, image.FirmwareImage.begin());
}
}  // namespace

bool VerifyFirmware(Station& station, const FirmwareImport& image) {
    const std::int32_t length = image.ImageLength;
    if (!BuildReadBackFrame(station.buffers, image.ImageStartAddress, length)) return false;
    station.panel.showProgress(0, length);

    SendReadBack(station, length);
    if (station.transactions.CommFailed) {
        Delay(station.clock, kSecondTryWait);
        SendReadBack(station, length);
    }
    const bool verified = ReadBackMatches(station.buffers, image);
    station.panel.showProgress(std::clamp(station.buffers.RxLen, 0, length), length);
    return verified;
}
