#include "firmware/ReadBackVerify.h"

#include "base/Delay.h"
#include "base/Panel.h"
#include "firmware/HexImport.h"
#include "firmware/TransferProgress.h"
#include "tracer/Station.h"
#include "tracer/WireFrames.h"

#include <algorithm>
#include <functional>

namespace {
constexpr float kSecondTryWait = 1.0f;

// Tells `onBytes` about the bytes of every answer as they come in, for as long as it lives.
class AnswerBytesWatch {
public:
    AnswerBytesWatch(D2XX& link, std::function<void(std::int32_t)> onBytes) : link_(link) {
        link_.onAnswerBytes = std::move(onBytes);
    }
    ~AnswerBytesWatch() { link_.onAnswerBytes = nullptr; }
    AnswerBytesWatch(const AnswerBytesWatch&) = delete;
    AnswerBytesWatch& operator=(const AnswerBytesWatch&) = delete;

private:
    D2XX& link_;
};

void SendReadBack(Station& station, std::int32_t length) {
    station.transactions.SendCommandLine(ExpectedAnswer::Data(length), true);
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
    station.panel.showProgress(TransferPhase::Verifying, 0, length);

    // The bar moves as the image's bytes come back, a block's worth at a time.
    TransferProgress progress(station.panel, station.clock, TransferPhase::Verifying, length);
    AnswerBytesWatch watch(station.link, [&](std::int32_t received) {
        progress.showEvery(received, wire::kBlockSize);
    });
    progress.start();
    SendReadBack(station, length);
    if (station.transactions.CommFailed) {
        Delay(station.clock, kSecondTryWait);
        progress.start();  // the second answer starts from nothing again
        SendReadBack(station, length);
    }
    const bool verified = ReadBackMatches(station.buffers, image);
    progress.show(std::clamp(station.buffers.RxLen, 0, length));
    return verified;
}
