#include "firmware/RebootNewFirmware.h"

#include "base/Delay.h"
#include "base/Panel.h"
#include "firmware/LoadMode.h"
#include "tracer/Station.h"
#include "tracer/WireFrames.h"

#include <algorithm>
#include <iterator>

namespace {
const char* const kAcknowledgedText =
    "New Firmware Re-boot Command Acknowledged.  Firmware Load Completed Successfully.";
const char* const kAcknowledgedTitle = "New Firmware Load Completed";
const char* const kNotAcknowledgedText =
    "New Firmware Re-boot Command was not acknowledged.  Firmware Load may have failed.";
const char* const kNotAcknowledgedTitle = "New Firmware Load Error";

constexpr float kRestartWait = 5.0f;   // the tracer restarts before it answers
constexpr float kAnswerTimeOut = 10.0f;
constexpr float kSecondTryWait = 2.0f;
constexpr int kTries = 2;

bool IsResetAnswer(std::int16_t status, const FrameBuffers& buf) {
    constexpr auto kLength = static_cast<std::int32_t>(std::size(wire::kRebootAnswer));
    return status == read_status::Received && buf.RxLen == kLength &&
           buf.RxBuf.size() >= std::size_t{kLength} &&
           std::equal(std::begin(wire::kRebootAnswer),
                      std::end(wire::kRebootAnswer), buf.RxBuf.begin());
}

// One reboot frame and its answer; true when the tracer answered "RESET".
bool TryReboot(Station& station) {
    BuildRebootFrame(station.buffers, station.codecs, station.operatorState.BlocksLoaded);
    // Written as the upload's frames are: queue emptied first, the lone 0xFF in front, the echo
    // left to the read.
    station.link.WriteFrame(0, WriteOptions().withLeadByte());
    Delay(station.clock, kRestartWait);
    // Read at standard pacing whatever the pacing: the answer has long arrived after the wait,
    // and only the quiet end shows a byte after "RESET", which makes it no acknowledgement.
    const std::int16_t status = station.link.ReadResponse(0, kAnswerTimeOut, EchoSkip::Frame);
    return IsResetAnswer(status, station.buffers);
}
}  // namespace

void RebootNewFirmware(Station& station) {
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        if (TryReboot(station)) {
            station.panel.showMessage(kAcknowledgedText, kAcknowledgedTitle, MsgIcon::None,
                                      MsgButtons::Ok);
            FinishFirmwareLoad(station);
            station.operatorState.BlocksLoaded = 0;
            return;
        }
        if (attempt < kTries) Delay(station.clock, kSecondTryWait);
    }
    station.panel.showMessage(kNotAcknowledgedText, kNotAcknowledgedTitle, MsgIcon::None,
                              MsgButtons::Ok);
}
