#include "link/RecordingDriver.h"

#include <cstring>
#include <utility>

RecordingDriver::RecordingDriver(FtdiDriver& inner, std::function<std::int64_t()> nowMicros,
                                 Sink sink)
    : inner_(inner), nowMicros_(std::move(nowMicros)), sink_(std::move(sink)) {}

int RecordingDriver::handleNumber(FT_HANDLE handle) {
    if (handle == nullptr) return 0;
    auto found = handles_.find(handle);
    if (found == handles_.end()) {
        found = handles_.emplace(handle, static_cast<int>(handles_.size()) + 1).first;
    }
    return found->second;
}

TraceEntry RecordingDriver::entry(DriverCall call, std::vector<std::uint64_t> args) {
    TraceEntry e;
    e.call = call;
    e.args = std::move(args);
    return e;
}

TraceEntry RecordingDriver::entry(DriverCall call, FT_HANDLE handle,
                                  std::vector<std::uint64_t> args) {
    TraceEntry e = entry(call, std::move(args));
    e.handle = handleNumber(handle);
    return e;
}

FT_STATUS RecordingDriver::onHandle(DriverCall call, FT_HANDLE handle,
                                    FT_STATUS (FtdiDriver::*pass)(FT_HANDLE)) {
    TraceEntry e = entry(call, handle);
    return done(e, (inner_.*pass)(handle));
}

FT_STATUS RecordingDriver::done(TraceEntry& e, FT_STATUS status) {
    e.micros = nowMicros_();
    e.status = status;
    if (sink_) sink_(e);
    return status;
}

FT_STATUS RecordingDriver::FT_ListDevicesCount(std::uint32_t& count) {
    TraceEntry e = entry(DriverCall::ListDevicesCount);
    const FT_STATUS status = inner_.FT_ListDevicesCount(count);
    e.result = count;
    return done(e, status);
}

FT_STATUS RecordingDriver::FT_ListDevicesByIndex(std::uint32_t index, char (&description)[256]) {
    TraceEntry e = entry(DriverCall::ListDevicesByIndex, {index});
    const FT_STATUS status = inner_.FT_ListDevicesByIndex(index, description);
    const void* nul = std::memchr(description, '\0', sizeof description);
    const std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - description) : sizeof description;
    e.data.assign(description, description + length);
    return done(e, status);
}

FT_STATUS RecordingDriver::FT_Open(int index, FT_HANDLE& handle) {
    TraceEntry e = entry(DriverCall::Open, {static_cast<std::uint64_t>(index)});
    const FT_STATUS status = inner_.FT_Open(index, handle);
    // A handle the driver gives out again after a close counts as a new one.
    if (status == ft::OK && handle != nullptr) handles_.erase(handle);
    e.result = static_cast<std::uint64_t>(handleNumber(handle));
    return done(e, status);
}

FT_STATUS RecordingDriver::FT_Close(FT_HANDLE handle) {
    return onHandle(DriverCall::Close, handle, &FtdiDriver::FT_Close);
}

FT_STATUS RecordingDriver::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baud) {
    TraceEntry e = entry(DriverCall::SetBaudRate, handle, {baud});
    return done(e, inner_.FT_SetBaudRate(handle, baud));
}

FT_STATUS RecordingDriver::FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                     std::uint8_t stopBits, std::uint8_t parity) {
    TraceEntry e = entry(DriverCall::SetDataCharacteristics, handle, {wordLength, stopBits, parity});
    return done(e, inner_.FT_SetDataCharacteristics(handle, wordLength, stopBits, parity));
}

FT_STATUS RecordingDriver::FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flow,
                                             std::uint8_t xon, std::uint8_t xoff) {
    TraceEntry e = entry(DriverCall::SetFlowControl, handle, {flow, xon, xoff});
    return done(e, inner_.FT_SetFlowControl(handle, flow, xon, xoff));
}

FT_STATUS RecordingDriver::FT_SetDtr(FT_HANDLE handle) {
    return onHandle(DriverCall::SetDtr, handle, &FtdiDriver::FT_SetDtr);
}

FT_STATUS RecordingDriver::FT_ClrDtr(FT_HANDLE handle) {
    return onHandle(DriverCall::ClrDtr, handle, &FtdiDriver::FT_ClrDtr);
}

FT_STATUS RecordingDriver::FT_SetRts(FT_HANDLE handle) {
    return onHandle(DriverCall::SetRts, handle, &FtdiDriver::FT_SetRts);
}

FT_STATUS RecordingDriver::FT_ClrRts(FT_HANDLE handle) {
    return onHandle(DriverCall::ClrRts, handle, &FtdiDriver::FT_ClrRts);
}

FT_STATUS RecordingDriver::FT_GetModemStatus(FT_HANDLE handle, std::uint32_t& modem) {
    TraceEntry e = entry(DriverCall::GetModemStatus, handle);
    const FT_STATUS status = inner_.FT_GetModemStatus(handle, modem);
    e.result = modem;
    return done(e, status);
}

FT_STATUS RecordingDriver::FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& bytesWaiting) {
    TraceEntry e = entry(DriverCall::GetQueueStatus, handle);
    const FT_STATUS status = inner_.FT_GetQueueStatus(handle, bytesWaiting);
    e.result = bytesWaiting;
    return done(e, status);
}

FT_STATUS RecordingDriver::FT_Purge(FT_HANDLE handle, std::uint32_t mask) {
    TraceEntry e = entry(DriverCall::Purge, handle, {mask});
    return done(e, inner_.FT_Purge(handle, mask));
}

FT_STATUS RecordingDriver::FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length,
                                   std::uint32_t& bytesRead) {
    TraceEntry e = entry(DriverCall::Read, handle, {length});
    const FT_STATUS status = inner_.FT_Read(handle, buffer, length, bytesRead);
    e.result = bytesRead;
    const std::uint32_t shown = buffer == nullptr ? 0 : (bytesRead < length ? bytesRead : length);
    if (shown > 0) e.data.assign(buffer, buffer + shown);
    return done(e, status);
}

FT_STATUS RecordingDriver::FT_Write(FT_HANDLE handle, const std::uint8_t* buffer,
                                    std::uint32_t length, std::uint32_t& bytesWritten) {
    TraceEntry e = entry(DriverCall::Write, handle, {length});
    if (buffer != nullptr && length > 0) e.bytes.assign(buffer, buffer + length);
    const FT_STATUS status = inner_.FT_Write(handle, buffer, length, bytesWritten);
    e.result = bytesWritten;
    return done(e, status);
}

FT_STATUS RecordingDriver::FT_Reload(std::uint16_t vendorId, std::uint16_t productId) {
    TraceEntry e = entry(DriverCall::Reload, {vendorId, productId});
    return done(e, inner_.FT_Reload(vendorId, productId));
}

FT_STATUS RecordingDriver::FT_Rescan() {
    TraceEntry e = entry(DriverCall::Rescan);
    return done(e, inner_.FT_Rescan());
}

FT_STATUS RecordingDriver::FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) {
    TraceEntry e = entry(DriverCall::SetLatencyTimer, handle, {milliseconds});
    return done(e, inner_.FT_SetLatencyTimer(handle, milliseconds));
}

FT_STATUS RecordingDriver::FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                                          std::uint32_t writeTimeoutMs) {
    TraceEntry e = entry(DriverCall::SetTimeouts, handle, {readTimeoutMs, writeTimeoutMs});
    return done(e, inner_.FT_SetTimeouts(handle, readTimeoutMs, writeTimeoutMs));
}

FT_STATUS RecordingDriver::FT_SetVIDPID(std::uint32_t vendorId, std::uint32_t productId) {
    TraceEntry e = entry(DriverCall::SetVIDPID, {vendorId, productId});
    return done(e, inner_.FT_SetVIDPID(vendorId, productId));
}
