#include "link/D2XX.h"

#include "base/Clock.h"
#include "base/Delay.h"
#include "base/ErrorLog.h"
#include "base/Panel.h"
#include "link/DeviceListing.h"
#include "link/WireBytes.h"

#include <cmath>
#include <exception>
#include <limits>
#include <vector>

namespace {
// Serial settings of the interface cradle: 14400 baud, 8 data bits, 1 stop bit, no parity,
// no flow control.
constexpr std::uint32_t kBaudRate = 14400;
constexpr std::uint8_t kWordLength8 = 8;
constexpr std::uint8_t kStopBits1 = 0;
constexpr std::uint8_t kParityNone = 0;
constexpr std::uint16_t kFlowNone = 0;

const char* const kNoDeviceText = "No Caldrix USB Devices Detected!";
const char* const kNoDeviceTitle = "No USB Interface Found";
const char* const kTooManyTitle = "Too Many USB Interfaces Found";
const char* const kTooManyRadioText =
    "More than 1 VTRX Interfaces detected!   Sorvik supports only 1 connection at a time.   "
    "Unplug one interface!";
const char* const kTooManyWiredText =
    "More than 1 VANTO Interfaces detected!   Sorvik supports only 1 connection at a time.   "
    "Unplug one interface!";
const char* const kDriverCorruptText =
    "Caldrix USB Device Driver is corrupt and requires re-installation!";
const char* const kDriverCorruptTitle = "USB Driver Error";
const char* const kPortNotRespondingText =
    "USB Port is not responding or the Port is in use by another application!  Try unplugging "
    "it for a few seconds and plugging it back in.";
const char* const kPortNotRespondingTitle = "USB Port Error";

// Pauses of the discovery and the recovery.
constexpr float kAfterListing = 0.05f;
constexpr float kAfterOpen = 0.05f;
constexpr float kAfterLines = 0.02f;
constexpr float kListAgainPause = 4.0f;
constexpr float kRecoveryPause = 0.1f;
constexpr float kAfterReload = 0.2f;

// The cradles' product IDs form one block of eight consecutive values.
constexpr int kProductIdCount = 8;
// The product ID the vendor's library lists without being told.
constexpr std::uint16_t kLibraryKnownProductId = 0x6001;

// After a reload and rescan the device is gone from the listing while the system enumerates it
// again (a second or more): the listing is polled for it.
constexpr float kReenumerationPoll = 0.25f;
constexpr double kReenumerationWait = 5.0;

// A short latency timer hands the tracer's answer on as soon as it is there, not after the
// chip's default 16 ms; the write time-out ends a write the device never takes.
constexpr std::uint8_t kLatencyTimerMs = 2;
constexpr std::uint32_t kReadTimeoutMs = 1000;
constexpr std::uint32_t kWriteTimeoutMs = 2000;

const char* const kLogModule = "D2XX";

constexpr float kPurgePoll = 0.02f;     // between receive-queue polls while emptying it
constexpr double kPurgeGiveUp = 2.0;    // a queue that cannot be emptied in 2 s fails the attempt
constexpr float kLeadBytePause = 0.02f; // after the lone lead byte
constexpr float kEchoSettle = 0.03f;    // before the echo is purged
constexpr float kEchoPoll = 0.002f;     // between queue polls while the echo comes in
// A byte's time on the wire: start bit, 8 data bits, stop bit.
constexpr double kByteWireSeconds = 10.0 / kBaudRate;
// How long the cradle's USB chip may hold the tail of an echo after it has come off the wire:
// up to one period of its latency timer (16 ms by default, up to 255 ms where a site set it
// so), with room for the computer's USB polling and the granularity of the waits. Past it the
// echo is taken to be lost; only a port that echoes nothing waits this long.
constexpr double kChipHoldAllowance = 0.05;
// The cradle's echo of a frame is the frame followed by "HV".
constexpr std::uint32_t kEchoEndBytes = 2;
constexpr int kMaxWriteAttempts = 2;

// A radio interface names both its maker and the radio link in its description.
bool IsRadioInterface(const std::string& description) {
    return description.find("CALDRIX") != std::string::npos &&
           description.find("VTRX") != std::string::npos;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// A device count as the port table keeps it.
std::int32_t CountOf(std::uint32_t count) {
    const auto maxCount = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(count > maxCount ? maxCount : count);
}

// The hourglass for the length of a discovery, back to the default pointer on every exit.
class BusyPointer {
public:
    explicit BusyPointer(Panel& panel) : panel_(panel) { panel_.setBusyPointer(true); }
    ~BusyPointer() { panel_.setBusyPointer(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    Panel& panel_;
};
}  // namespace

D2XX::D2XX(FtdiDriver& driver, Clock& clock, Panel& panel, FrameBuffers& buffers,
           std::uint16_t interfaceProductIdBase, ErrorLog* log)
    : driver_(driver), clock_(clock), panel_(panel), buf_(buffers),
      productIdBase_(interfaceProductIdBase), log_(log) {}

// --- Port set-up --------------------------------------------------------------------------------

bool D2XX::ConfigurePort(int index) {
    if (!validSlot(index)) return false;
    FT_HANDLE handle = FtHandle[static_cast<std::size_t>(index)];

    storeStatus(driver_.FT_SetBaudRate(handle, kBaudRate));
    if (FtStatus != 0) return false;
    storeStatus(driver_.FT_SetDataCharacteristics(handle, kWordLength8, kStopBits1, kParityNone));
    if (FtStatus != 0) return false;
    storeStatus(driver_.FT_SetFlowControl(handle, kFlowNone, 0, 0));
    return FtStatus == 0;
}

bool D2XX::ReadModemStatus(int index) {
    if (!validSlot(index)) return false;
    const auto slot = static_cast<std::size_t>(index);
    std::uint32_t modem = 0;
    storeStatus(driver_.FT_GetModemStatus(FtHandle[slot], modem));
    if (FtStatus != 0) return false;
    PortLines[slot].CTS = (modem & ft::MODEM_CTS) != 0;
    PortLines[slot].DSR = (modem & ft::MODEM_DSR) != 0;
    PortLines[slot].DCD = (modem & ft::MODEM_DCD) != 0;
    return true;
}

bool D2XX::SetControlLines(int index) {
    if (!validSlot(index)) return false;
    const auto slot = static_cast<std::size_t>(index);
    FT_HANDLE handle = FtHandle[slot];

    storeStatus(PortLines[slot].DTR ? driver_.FT_SetDtr(handle) : driver_.FT_ClrDtr(handle));
    if (FtStatus != 0) return false;
    storeStatus(PortLines[slot].RTS ? driver_.FT_SetRts(handle) : driver_.FT_ClrRts(handle));
    return FtStatus == 0;
}

void D2XX::CloseAll() {
    for (std::size_t i = 0; i < kSlots; ++i) {
        if (!PortOpen[i]) continue;
        storeStatus(driver_.FT_Close(FtHandle[i]));
        FtHandle[i] = nullptr;
        PortOpen[i] = false;
    }
}

void D2XX::showNoDeviceMessage() {
    if (NoDeviceMsgShown) return;
    NoDeviceMsgShown = true;
    panel_.showMessage(kNoDeviceText, kNoDeviceTitle, MsgIcon::None, MsgButtons::Ok);
}

void D2XX::noteRefusal() {
    Refusal = driver_.LastOpenRefusal();
    InterfaceInUse = Refusal.reason == OpenRefusal::Reason::InUse;
}

void D2XX::clearRefusal() {
    Refusal = OpenRefusal{};
    InterfaceInUse = false;
}

// --- Discovery ----------------------------------------------------------------------------------

bool D2XX::OpenInterface() {
    if (clock_.cancelled()) return false;
    BusyPointer busy(panel_);
    clearRefusal();
    try {
        return openInterfaceSteps();
    } catch (const std::exception&) {
        return false;
    }
}

bool D2XX::openInterfaceSteps() {
    announceProductIds();
    countDevices();
    if (DeviceCount == 0) {
        noteRefusal();
        showNoDeviceMessage();
        PortOpen[0] = false;
        return false;
    }
    // Already open: keep the connection while it still answers.
    if (PortOpen[0] && openPortAnswers()) return true;
    // The port table has room for five devices; a longer listing cannot be represented.
    if (DeviceCount > kSlots) return false;
    const int chosen = chooseInterface();
    return chosen >= 0 && openSlotZero(chosen);
}

void D2XX::countDevices() {
    std::uint32_t count = DeviceCount > 0 ? static_cast<std::uint32_t>(DeviceCount) : 0;
    storeStatus(driver_.FT_ListDevicesCount(count));
    DeviceCount = CountOf(count);
    Delay(clock_, kAfterListing);
}

bool D2XX::openPortAnswers() {
    NoDeviceMsgShown = false;
    if (ReadModemStatus(0)) return true;
    if (FtHandle[0] != nullptr) storeStatus(driver_.FT_Close(FtHandle[0]));
    FtHandle[0] = nullptr;
    PortOpen[0] = false;
    return false;
}

int D2XX::chooseInterface() {
    int radio = -1;
    for (int j = 0; j < DeviceCount; ++j) {
        if (!listDescription(j)) return -1;
        if (!IsRadioInterface(DeviceDescription[static_cast<std::size_t>(j)])) continue;
        if (radio >= 0) return refuseTooMany(kTooManyRadioText);
        radio = j;
    }
    if (radio >= 0) return radio;
    const int last = DeviceCount - 1;
    if (last > 1) return refuseTooMany(kTooManyWiredText);
    return (last == 1 && IsBlank(DeviceDescription[1])) ? 0 : last;
}

bool D2XX::listDescription(int index) {
    const auto slot = static_cast<std::size_t>(index);
    storeStatus(ListDescription(driver_, static_cast<std::uint32_t>(index), DeviceDescription[slot]));
    Delay(clock_, kAfterListing);
    if (FtStatus == 0 || index != 0) return true;
    // The first device is listed once more after a pause; a later index that cannot be listed
    // just keeps an empty description.
    Delay(clock_, kListAgainPause);
    storeStatus(ListDescription(driver_, 0, DeviceDescription[0]));
    return FtStatus == 0;
}

int D2XX::refuseTooMany(const char* text) {
    panel_.showMessage(text, kTooManyTitle, MsgIcon::None, MsgButtons::Ok);
    PortOpen[0] = false;
    FtHandle[0] = nullptr;
    return -1;
}

bool D2XX::openSlotZero(int index) {
    DeviceDescription[0] = DeviceDescription[static_cast<std::size_t>(index)];
    FT_HANDLE handle = nullptr;
    storeStatus(driver_.FT_Open(index, handle));
    FtHandle[0] = handle;
    Delay(clock_, kAfterOpen);
    if (FtStatus != 0) {
        noteRefusal();
        PortOpen[0] = false;
        return false;
    }

    bool ready = ConfigurePort(0);
    if (ready) {
        tunePort(FtHandle[0]);
        PortLines[0].RTS = true;
        PortLines[0].DTR = true;
        ready = SetControlLines(0);
        Delay(clock_, kAfterLines);
    }
    if (ready) {
        PortOpen[0] = true;
        return true;
    }
    // Closed again so that the next attempt starts clean.
    storeStatus(driver_.FT_Close(FtHandle[0]));
    FtHandle[0] = nullptr;
    PortOpen[0] = false;
    return false;
}

// --- Recovery -----------------------------------------------------------------------------------

bool D2XX::RecoverInterface() {
    if (clock_.cancelled()) return false;
    clearRefusal();
    Delay(clock_, kRecoveryPause);
    std::uint32_t count = 0;
    const FT_STATUS listed = driver_.FT_ListDevicesCount(count);
    Delay(clock_, kRecoveryPause);

    if (listed != ft::OK) {
        noteRefusal();
        // A library that cannot be loaded at all is not a corrupt one: the refusal names it
        // and the status says so.
        if (Refusal.reason != OpenRefusal::Reason::LibraryMissing) {
            panel_.showMessage(kDriverCorruptText, kDriverCorruptTitle, MsgIcon::Critical,
                               MsgButtons::Ok);
        }
        return false;
    }
    if (count == 0) {
        noteRefusal();
        showNoDeviceMessage();
        DeviceCount = 0;
        PortOpen.fill(false);
        return false;
    }

    bool ok = OpenInterface();
    if (!ok && DeviceCount > 0 && ReloadDriver()) {
        Delay(clock_, kAfterReload);
        ok = OpenInterface();
    }
    if (!ok) {
        panel_.showMessage(kPortNotRespondingText, kPortNotRespondingTitle, MsgIcon::Critical,
                           MsgButtons::Ok);
    }
    return ok;
}

bool D2XX::ReloadDriver() {
    bool result = false;
    DeviceCount = 0;
    for (int i = 0; i < kProductIdCount && !result && !clock_.cancelled(); ++i) {
        const int productId = static_cast<int>(productIdBase_) + i;
        // A block that would run past the largest 16-bit ID ends there.
        if (productId > std::numeric_limits<std::uint16_t>::max()) break;

        // A driver that cannot reload or rescan at all (the vendor's library outside Windows)
        // is not asked again for the other IDs.
        storeStatus(driver_.FT_Reload(ft::VENDOR_ID, static_cast<std::uint16_t>(productId)));
        if (FtStatus == static_cast<std::int32_t>(ft::NOT_SUPPORTED)) break;
        if (FtStatus != 0) continue;
        storeStatus(driver_.FT_Rescan());
        if (FtStatus == static_cast<std::int32_t>(ft::NOT_SUPPORTED)) break;
        if (FtStatus != 0) continue;

        const std::uint32_t count = awaitReenumeration();
        if (count == 0) continue;

        DeviceCount = CountOf(count);
        std::string description;
        storeStatus(ListDescription(driver_, 0, description));
        if (FtStatus == 0) result = true;
    }
    // Every slot must be opened again after a reload.
    PortOpen.fill(false);
    return result;
}

std::uint32_t D2XX::awaitReenumeration() {
    const double start = clock_.now();
    for (;;) {
        std::uint32_t count = 0;
        storeStatus(driver_.FT_ListDevicesCount(count));
        if (FtStatus == 0 && count > 0) return count;
        if (clock_.now() - start >= kReenumerationWait || clock_.cancelled()) return 0;
        Delay(clock_, kReenumerationPoll);
    }
}

// --- Optional calls -----------------------------------------------------------------------------

void D2XX::announceProductIds() {
    if (productIdsAnnounced_) return;
    for (int i = 0; i < kProductIdCount; ++i) {
        const int productId = static_cast<int>(productIdBase_) + i;
        if (productId > std::numeric_limits<std::uint16_t>::max()) break;
        if (productId == kLibraryKnownProductId) continue;
        const FT_STATUS status =
            driver_.FT_SetVIDPID(ft::VENDOR_ID, static_cast<std::uint32_t>(productId));
        if (status == ft::NOT_SUPPORTED) break;
        if (status != ft::OK) {
            // Refused now (its library missing, say): asked again at the next discovery.
            noteOptionalCall(DriverCall::SetVIDPID, status);
            return;
        }
    }
    productIdsAnnounced_ = true;
}

void D2XX::tunePort(FT_HANDLE handle) {
    // Their statuses stay out of FtStatus: the port works without them.
    noteOptionalCall(DriverCall::SetLatencyTimer, driver_.FT_SetLatencyTimer(handle, kLatencyTimerMs));
    noteOptionalCall(DriverCall::SetTimeouts,
                     driver_.FT_SetTimeouts(handle, kReadTimeoutMs, kWriteTimeoutMs));
}

void D2XX::noteOptionalCall(DriverCall call, FT_STATUS status) {
    if (status == ft::OK || status == ft::NOT_SUPPORTED || log_ == nullptr) return;
    if (!refusalsNoted_.insert(call).second) return;
    log_->LogError(kLogModule, DriverCallName(call), static_cast<std::int16_t>(status),
                   std::string(DriverCallName(call)) + " was refused with status " +
                       std::to_string(status) + "; the interface is used without it.");
}

// --- Moving bytes -------------------------------------------------------------------------------

bool D2XX::WriteFrame(int index, const WriteOptions& options) {
    for (int attempt = 1;; ++attempt) {
        if (clock_.cancelled()) return false;
        bool ok = false;
        try {
            // A frame length outside the buffer or a slot outside the table cannot be sent.
            if (!validSlot(index) || buf_.TxLen < 0 ||
                static_cast<std::size_t>(buf_.TxLen) > buf_.TxBuf.size()) {
                return false;
            }
            ok = writeFrameAttempt(index, options);
        } catch (const std::exception&) {
            return false;
        }
        if (ok) return true;
        if (attempt >= kMaxWriteAttempts) return false;
        if (!RecoverInterface()) return false;
    }
}

bool D2XX::emptyReceiveQueue(FT_HANDLE handle) {
    const double start = clock_.now();
    for (;;) {
        std::uint32_t waiting = 0;
        const FT_STATUS queried = driver_.FT_GetQueueStatus(handle, waiting);
        if (queried == ft::OK && waiting == 0) return true;
        if (queried == ft::OK) {
            storeStatus(driver_.FT_Purge(handle, ft::PURGE_RX));
            if (FtStatus != 0) return false;
        }
        if (clock_.now() - start > kPurgeGiveUp || clock_.cancelled()) return false;
        Delay(clock_, kPurgePoll);
    }
}

bool D2XX::writeFrameAttempt(int index, const WriteOptions& options) {
    FT_HANDLE handle = FtHandle[static_cast<std::size_t>(index)];
    if (options.purgeBefore && !emptyReceiveQueue(handle)) return false;

    // Nothing to send: the caller only wanted the receive queue emptied.
    if (buf_.TxLen == 0) return true;

    bool ok = true;
    if (options.leadByte) {
        const std::uint8_t lead = wire::kLeadByte;
        std::uint32_t written = 0;
        storeStatus(driver_.FT_Write(handle, &lead, 1, written));
        if (FtStatus != 0) ok = false;
        Delay(clock_, kLeadBytePause);
    }

    const auto length = static_cast<std::uint32_t>(buf_.TxLen);
    std::uint32_t written = 0;
    const double writtenAt = clock_.now();
    storeStatus(driver_.FT_Write(handle, buf_.TxBuf.data(), length, written));
    if (FtStatus != 0 || written != length) ok = false;

    if (options.purgeEcho && ok) {
        // Drops the cradle's echo of the frame.
        Delay(clock_, kEchoSettle);
        if (options.purgeBefore) {
            ok = dropEcho(handle, (options.leadByte ? 1 : 0) + length + kEchoEndBytes, writtenAt);
        } else {
            storeStatus(driver_.FT_Purge(handle, ft::PURGE_RX));
            if (FtStatus != 0) ok = false;
        }
    }

    if (ok) NoDeviceMsgShown = false;
    return ok;
}

bool D2XX::dropEcho(FT_HANDLE handle, std::uint32_t echoBytes, double writtenAt) {
    // The receive queue was empty before the lead byte and the frame went out, so what comes
    // into it now is their echo, then the answer. The cradle's USB chip passes bytes on only
    // once 62 have collected or its latency timer runs out (16 ms by default), and a purge
    // through the system's serial driver empties only what has reached the computer: a tail
    // still held in the chip would come in after the purge, in front of the answer. So the
    // purge waits until the whole echo is in the queue, for at most the echo's wire time and the
    // chip's hold. When the echo is complete within the pause before it, as through the vendor
    // library at a small latency, this costs one query and no time, and the wire is as always.
    const double giveUp = writtenAt + echoBytes * kByteWireSeconds + kChipHoldAllowance;
    std::uint32_t waiting = 0;
    for (;;) {
        if (driver_.FT_GetQueueStatus(handle, waiting) != ft::OK || waiting >= echoBytes) break;
        if (clock_.now() >= giveUp || clock_.cancelled()) break;
        Delay(clock_, kEchoPoll);
    }
    if (waiting <= echoBytes) {
        storeStatus(driver_.FT_Purge(handle, ft::PURGE_RX));
        return FtStatus == 0;
    }
    // At a long latency the chip may send the echo's tail together with the start of the
    // answer: only the echo's bytes are taken out.
    std::vector<std::uint8_t> echo(echoBytes);
    std::uint32_t read = 0;
    storeStatus(driver_.FT_Read(handle, echo.data(), echoBytes, read));
    return FtStatus == 0 && read == echoBytes;
}

std::int16_t D2XX::ReadResponse(int index, float timeOut, EchoSkip echo,
                                const AnswerComplete& complete) {
    try {
        AnswerReader::clearAnswer(buf_);
        if (!validSlot(index) || clock_.cancelled()) return read_status::DriverFailed;
        if (std::isnan(timeOut) || timeOut < 0.0f) timeOut = 0.0f;
        AnswerReader reader(driver_, clock_, buf_, FtStatus, onAnswerBytes,
                            FtHandle[static_cast<std::size_t>(index)], timeOut, echo, complete);
        return reader.read();
    } catch (const std::exception&) {
        return read_status::DriverFailed;
    }
}
