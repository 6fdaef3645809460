#include "sim/SimCradle.h"

#include "base/Clock.h"
#include "sim/SimByteStream.h"
#include "sim/SimTracer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {
// The description the cradle lists under unless a scenario says otherwise.
const char* const kDefaultDescription = "VANTO USB Interface";

// The only serial settings at which the cradle understands the PC.
constexpr std::uint32_t kCradleBaud = 14400;
constexpr std::uint8_t kCradleWordLength = 8;
constexpr std::uint8_t kCradleStopBits = 0;  // 1 stop bit
constexpr std::uint8_t kCradleParity = 0;    // none

constexpr std::uint32_t kModemLines = ft::MODEM_CTS | ft::MODEM_DSR | ft::MODEM_DCD;
// How long the devices stay out of the listing while the system enumerates them again.
constexpr double kDefaultReenumerationDelay = 1.5;
// Handles are opaque numbers that are never reused, so a stale handle is never taken for a new.
constexpr std::uintptr_t kFirstHandle = 0x5100;
}  // namespace

struct SimCradle::Impl {
    explicit Impl(Clock& c) : clock(c) {}

    struct Handle {
        int device;
        int generation;  // the plug-in it was opened in; an unplug makes it stale
    };
    struct Failure {
        int count;
        FT_STATUS status;
    };

    Clock& clock;
    SimByteStream stream;
    UsbChip chip{stream};
    UsbChip::PurgeReach purgeReach = UsbChip::PurgeReach::Computer;
    std::vector<std::string> devices{kDefaultDescription};
    int cradleIndex = 0;
    bool plugged = true;
    int generation = 0;
    double reenumerationDelay = kDefaultReenumerationDelay;
    double absentUntil = 0.0;  // the listing is empty before this time
    std::map<int, PortState> ports;
    std::map<std::uintptr_t, Handle> handles;
    std::uintptr_t nextHandle = kFirstHandle;
    std::map<DriverCall, Failure> failures;
    OpenRefusal refusal;      // armed by refuseOpen
    OpenRefusal lastRefusal;  // what the last FT_Open reported
    std::map<DriverCall, int> calls;
    std::vector<WireWrite> writes;
    // The technician's moves: at a time, a tracer put in, or (nothing) the tracer taken out.
    std::multimap<double, std::optional<SimTracer>> handMoves;

    double now() { return clock.now(); }

    // Brings the line up to now, with the technician's moves at their moments; a fault knob
    // that pulled the cable unplugs the cradle.
    void sync() {
        const double time = now();
        while (!handMoves.empty() && handMoves.begin()->first <= time) {
            auto move = handMoves.extract(handMoves.begin());
            stream.advanceTo(move.key());
            if (move.mapped()) {
                stream.tracer() = std::move(*move.mapped());
                stream.setTracerPresent(true);
            } else {
                stream.setTracerPresent(false);
            }
        }
        stream.advanceTo(time);
        if (stream.takeDisconnectEvent()) unplug();
        chip.advanceTo(time);
    }

    void unplug() {
        if (!plugged) return;
        plugged = false;
        ++generation;
        stream.disconnect(now());
        chip.clear(now());
        for (auto& port : ports) port.second.open = false;
    }

    // Counts the call, catches up with the clock and reports a failure forced by failCall.
    FT_STATUS enter(DriverCall name) {
        ++calls[name];
        sync();
        auto forced = failures.find(name);
        if (forced != failures.end() && forced->second.count > 0) {
            --forced->second.count;
            return forced->second.status;
        }
        return ft::OK;
    }

    // A call on a handle: the handle must be known and alive.
    FT_STATUS enterHandle(DriverCall name, FT_HANDLE handle, Handle*& found) {
        found = nullptr;
        const FT_STATUS status = enter(name);
        if (status != ft::OK) return status;
        auto it = handles.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == handles.end()) return ft::INVALID_HANDLE;
        if (!plugged || it->second.generation != generation ||
            it->second.device >= static_cast<int>(devices.size())) {
            return ft::IO_ERROR;
        }
        found = &it->second;
        return ft::OK;
    }

    // Plugged in and enumerated: the devices are listed and can be opened.
    bool listed() { return plugged && now() >= absentUntil; }
    // The system enumerates the devices anew from now on.
    void reenumerate() { absentUntil = now() + reenumerationDelay; }

    bool isCradle(const Handle& h) const { return h.device == cradleIndex; }

    bool cradleUnderstands(const Handle& h) {
        const PortState& port = ports[h.device];
        return port.baud == kCradleBaud && port.wordLength == kCradleWordLength &&
               port.stopBits == kCradleStopBits && port.parity == kCradleParity;
    }

    int openCount(int device) const {
        return static_cast<int>(std::count_if(handles.begin(), handles.end(), [&](const auto& h) {
            return h.second.device == device && h.second.generation == generation;
        }));
    }
};

SimCradle::SimCradle(Clock& clock) : d_(std::make_unique<Impl>(clock)) {}
SimCradle::~SimCradle() = default;

// --- Devices and tracer --------------------------------------------------------------------------

void SimCradle::setDevices(std::vector<std::string> descriptions, int cradleIndex) {
    d_->sync();
    d_->devices = std::move(descriptions);
    d_->cradleIndex = cradleIndex;
}

void SimCradle::setPlugged(bool plugged) {
    d_->sync();
    if (!plugged) {
        d_->unplug();
    } else if (!d_->plugged) {
        d_->plugged = true;
        d_->stream.reconnect();
        d_->reenumerate();
    }
}

void SimCradle::setReenumerationDelay(double seconds) { d_->reenumerationDelay = seconds; }

bool SimCradle::plugged() const {
    // Catching up with the clock may find the cable pulled by a fault knob meanwhile.
    d_->sync();
    return d_->plugged;
}

SimTracer& SimCradle::tracer() {
    d_->sync();
    return d_->stream.tracer();
}

void SimCradle::setTracerPresent(bool present) {
    d_->sync();
    d_->stream.setTracerPresent(present);
}

bool SimCradle::tracerPresent() const {
    d_->sync();  // the technician may have moved meanwhile
    return d_->stream.tracerPresent();
}

void SimCradle::takeTracerOutAt(double time) { d_->handMoves.emplace(time, std::nullopt); }

void SimCradle::putTracerInAt(double time, SimTracer next) {
    d_->handMoves.emplace(time, std::move(next));
}

SimByteStream& SimCradle::stream() {
    d_->sync();
    return d_->stream;
}

// --- The USB chip ---------------------------------------------------------------------------------

UsbChip& SimCradle::chip() {
    d_->sync();
    return d_->chip;
}

void SimCradle::setPurgeReach(UsbChip::PurgeReach reach) { d_->purgeReach = reach; }

UsbChip::PurgeReach SimCradle::purgeReach() const { return d_->purgeReach; }

// --- Fault knobs -----------------------------------------------------------------------------------

void SimCradle::dropAnswers(int count) { d_->stream.faults().drop(count); }
void SimCradle::delayAnswers(int count, double seconds) { d_->stream.faults().delay(count, seconds); }
void SimCradle::garbleAnswers(int count) { d_->stream.faults().garble(count); }
void SimCradle::truncateAnswers(int count, int missingBytes) {
    d_->stream.faults().truncate(count, missingBytes);
}

void SimCradle::failCall(DriverCall callName, int count, FT_STATUS status) {
    d_->failures[callName] = Impl::Failure{count, status};
}

void SimCradle::unplugAfterFrames(int frames) {
    d_->sync();
    d_->stream.disconnectAfterFrames(frames);
}

void SimCradle::refuseOpen(OpenRefusal refusal) { d_->refusal = std::move(refusal); }

// --- Record ------------------------------------------------------------------------------------------

const std::vector<SimCradle::WireWrite>& SimCradle::writes() const { return d_->writes; }

int SimCradle::callCount(DriverCall callName) const {
    auto it = d_->calls.find(callName);
    return it == d_->calls.end() ? 0 : it->second;
}

void SimCradle::clearRecord() {
    d_->writes.clear();
    d_->calls.clear();
}

SimCradle::PortState SimCradle::portState(int deviceIndex) const {
    d_->sync();
    auto it = d_->ports.find(deviceIndex);
    PortState state = it == d_->ports.end() ? PortState{} : it->second;
    state.open = d_->plugged && d_->openCount(deviceIndex) > 0;
    return state;
}

std::uint8_t SimCradle::latencyTimerMs() const { return portState(d_->cradleIndex).latencyTimerMs; }

int SimCradle::openHandles() const { return static_cast<int>(d_->handles.size()); }

// --- FtdiDriver: listing, open, close ----------------------------------------------------------------

FT_STATUS SimCradle::FT_ListDevicesCount(std::uint32_t& count) {
    d_->lastRefusal = OpenRefusal{};
    const FT_STATUS status = d_->enter(DriverCall::ListDevicesCount);
    if (status != ft::OK) return status;
    count = d_->listed() ? static_cast<std::uint32_t>(d_->devices.size()) : 0;
    return ft::OK;
}

FT_STATUS SimCradle::FT_ListDevicesByIndex(std::uint32_t index, char (&description)[256]) {
    const FT_STATUS status = d_->enter(DriverCall::ListDevicesByIndex);
    if (status != ft::OK) return status;
    if (!d_->listed() || index >= d_->devices.size()) return ft::DEVICE_NOT_FOUND;
    const std::string& text = d_->devices[index];
    const std::size_t length = std::min<std::size_t>(text.size(), sizeof(description) - 1);
    std::memcpy(description, text.data(), length);
    description[length] = '\0';
    return ft::OK;
}

FT_STATUS SimCradle::FT_Open(int index, FT_HANDLE& handle) {
    d_->lastRefusal = OpenRefusal{};
    const FT_STATUS status = d_->enter(DriverCall::Open);
    if (status != ft::OK) return status;
    if (!d_->listed() || index < 0 || index >= static_cast<int>(d_->devices.size())) {
        return ft::DEVICE_NOT_FOUND;
    }
    if (d_->refusal.reason != OpenRefusal::Reason::None) {
        d_->lastRefusal = d_->refusal;
        return ft::DEVICE_NOT_OPENED;
    }
    const std::uintptr_t id = d_->nextHandle++;
    d_->handles[id] = Impl::Handle{index, d_->generation};
    PortState fresh;
    fresh.open = true;
    d_->ports[index] = fresh;
    // Bytes that came in while the port was closed are gone: opening resets the chip.
    if (index == d_->cradleIndex) d_->chip.clear(d_->now());
    handle = reinterpret_cast<FT_HANDLE>(id);
    return ft::OK;
}

FT_STATUS SimCradle::FT_Close(FT_HANDLE handle) {
    const FT_STATUS status = d_->enter(DriverCall::Close);
    if (status != ft::OK) return status;
    auto it = d_->handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == d_->handles.end()) return ft::INVALID_HANDLE;
    const bool alive = it->second.generation == d_->generation;
    const int device = it->second.device;
    d_->handles.erase(it);
    if (!d_->plugged) return ft::IO_ERROR;
    if (alive && d_->openCount(device) == 0) d_->ports[device].open = false;
    return ft::OK;
}

// --- FtdiDriver: port settings ------------------------------------------------------------------------

FT_STATUS SimCradle::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baud) {
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::SetBaudRate, handle, h);
    if (status != ft::OK) return status;
    d_->ports[h->device].baud = baud;
    return ft::OK;
}

FT_STATUS SimCradle::FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                               std::uint8_t stopBits, std::uint8_t parity) {
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::SetDataCharacteristics, handle, h);
    if (status != ft::OK) return status;
    PortState& port = d_->ports[h->device];
    port.wordLength = wordLength;
    port.stopBits = stopBits;
    port.parity = parity;
    return ft::OK;
}

FT_STATUS SimCradle::FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flow, std::uint8_t,
                                       std::uint8_t) {
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::SetFlowControl, handle, h);
    if (status != ft::OK) return status;
    d_->ports[h->device].flow = flow;
    return ft::OK;
}

FT_STATUS SimCradle::FT_SetDtr(FT_HANDLE handle) {
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::SetDtr, handle, h);
    if (status == ft::OK) d_->ports[h->device].dtr = true;
    return status;
}

FT_STATUS SimCradle::FT_ClrDtr(FT_HANDLE handle) {
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::ClrDtr, handle, h);
    if (status == ft::OK) d_->ports[h->device].dtr = false;
    return status;
}

FT_STATUS SimCradle::FT_SetRts(FT_HANDLE handle) {
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::SetRts, handle, h);
    if (status == ft::OK) d_->ports[h->device].rts = true;
    return status;
}

FT_STATUS SimCradle::FT_ClrRts(FT_HANDLE handle) {
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::ClrRts, handle, h);
    if (status == ft::OK) d_->ports[h->device].rts = false;
    return status;
}

FT_STATUS SimCradle::FT_GetModemStatus(FT_HANDLE handle, std::uint32_t& modemStatus) {
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::GetModemStatus, handle, h);
    if (status == ft::OK) modemStatus = kModemLines;
    return status;
}

// --- FtdiDriver: moving bytes ---------------------------------------------------------------------------

FT_STATUS SimCradle::FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& bytesWaiting) {
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::GetQueueStatus, handle, h);
    if (status != ft::OK) return status;
    bytesWaiting = d_->isCradle(*h)
                       ? static_cast<std::uint32_t>(d_->chip.queued(d_->now()))
                       : 0;
    return ft::OK;
}

FT_STATUS SimCradle::FT_Purge(FT_HANDLE handle, std::uint32_t mask) {
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::Purge, handle, h);
    if (status != ft::OK) return status;
    if (d_->isCradle(*h)) {
        if (mask & ft::PURGE_RX) d_->chip.purgeReceived(d_->now(), d_->purgeReach);
        if (mask & ft::PURGE_TX) d_->stream.discardUnsent(d_->now());
    }
    return ft::OK;
}

FT_STATUS SimCradle::FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length,
                             std::uint32_t& bytesRead) {
    bytesRead = 0;
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::Read, handle, h);
    if (status != ft::OK) return status;
    if (buffer == nullptr && length > 0) return ft::INVALID_PARAMETER;
    if (d_->isCradle(*h)) {
        bytesRead = static_cast<std::uint32_t>(d_->chip.read(d_->now(), buffer, length));
    }
    return ft::OK;
}

FT_STATUS SimCradle::FT_Write(FT_HANDLE handle, const std::uint8_t* buffer, std::uint32_t length,
                              std::uint32_t& bytesWritten) {
    bytesWritten = 0;
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::Write, handle, h);
    if (status != ft::OK) return status;
    if (buffer == nullptr && length > 0) return ft::INVALID_PARAMETER;
    const double now = d_->now();
    std::vector<std::uint8_t> bytes;
    if (length > 0) bytes.assign(buffer, buffer + length);
    d_->writes.push_back(WireWrite{now, std::move(bytes)});
    if (d_->isCradle(*h) && d_->cradleUnderstands(*h)) d_->stream.write(now, buffer, length);
    bytesWritten = length;
    return ft::OK;
}

FT_STATUS SimCradle::FT_Reload(std::uint16_t, std::uint16_t) {
    const FT_STATUS status = d_->enter(DriverCall::Reload);
    if (status != ft::OK || !d_->plugged) return status;
    // The driver lets go of the devices: what was open is gone, and they come back enumerated.
    ++d_->generation;
    for (auto& port : d_->ports) port.second.open = false;
    d_->reenumerate();
    return ft::OK;
}

FT_STATUS SimCradle::FT_Rescan() {
    const FT_STATUS status = d_->enter(DriverCall::Rescan);
    if (status == ft::OK && d_->plugged) d_->reenumerate();
    return status;
}

FT_STATUS SimCradle::FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) {
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::SetLatencyTimer, handle, h);
    if (status != ft::OK) return status;
    if (milliseconds == 0) return ft::INVALID_PARAMETER;
    d_->ports[h->device].latencyTimerMs = milliseconds;
    // The vendor's library reaches the chip's timer; a system serial driver's own setting may not
    // (a refused low-latency flag leaves the chip at its default), so in that kind the chip keeps
    // its timer and the worst case stays modelled.
    if (h->device == d_->cradleIndex && d_->purgeReach == UsbChip::PurgeReach::ChipAndComputer) {
        d_->chip.setLatencyTimerMs(milliseconds);
    }
    return ft::OK;
}

FT_STATUS SimCradle::FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                                    std::uint32_t writeTimeoutMs) {
    Impl::Handle* h;
    const FT_STATUS status = d_->enterHandle(DriverCall::SetTimeouts, handle, h);
    if (status != ft::OK) return status;
    PortState& port = d_->ports[h->device];
    port.readTimeoutMs = readTimeoutMs;
    port.writeTimeoutMs = writeTimeoutMs;
    return ft::OK;
}

FT_STATUS SimCradle::FT_SetVIDPID(std::uint32_t, std::uint32_t) {
    const FT_STATUS status = d_->enter(DriverCall::SetVIDPID);
    return status != ft::OK ? status : ft::NOT_SUPPORTED;
}

OpenRefusal SimCradle::LastOpenRefusal() const { return d_->lastRefusal; }
