#include "ScriptedDriver.h"

#include "base/VirtualClock.h"

#include <algorithm>
#include <cstring>

ScriptedDriver::ScriptedDriver(VirtualClock& clock) : clock_(clock) {}

void ScriptedDriver::failCall(DriverCall call, int count, FT_STATUS status) {
    failures_[call] = {count, status};
}

void ScriptedDriver::arriveAt(double at, std::vector<std::uint8_t> bytes) {
    clock_.schedule(at, [this, bytes = std::move(bytes)] {
        rx_.insert(rx_.end(), bytes.begin(), bytes.end());
    });
}

FT_HANDLE ScriptedDriver::handleOf(int index) {
    return &tokens_[static_cast<std::size_t>(index)];
}

int ScriptedDriver::count(DriverCall call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

FT_STATUS ScriptedDriver::enter(DriverCall call) {
    calls.push_back(call);
    auto it = failures_.find(call);
    if (it == failures_.end() || it->second.first <= 0) return ft::OK;
    --it->second.first;
    return it->second.second;
}

int ScriptedDriver::openIndex(FT_HANDLE handle) const {
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        if (handle == &tokens_[i] && open[i]) return static_cast<int>(i);
    }
    return -1;
}

FT_STATUS ScriptedDriver::FT_ListDevicesCount(std::uint32_t& n) {
    if (FT_STATUS s = enter(DriverCall::ListDevicesCount)) return s;
    n = listedCount ? *listedCount : static_cast<std::uint32_t>(devices.size());
    return ft::OK;
}

FT_STATUS ScriptedDriver::FT_ListDevicesByIndex(std::uint32_t index, char (&description)[256]) {
    if (FT_STATUS s = enter(DriverCall::ListDevicesByIndex)) return s;
    if (index >= devices.size()) return ft::DEVICE_NOT_FOUND;
    auto failing = failListingOf.find(index);
    if (failing != failListingOf.end() && failing->second > 0) {
        --failing->second;
        return ft::DEVICE_NOT_FOUND;
    }
    std::strncpy(description, devices[index].c_str(), sizeof description - 1);
    return ft::OK;
}

FT_STATUS ScriptedDriver::FT_Open(int index, FT_HANDLE& handle) {
    if (FT_STATUS s = enter(DriverCall::Open)) return s;
    if (index < 0 || static_cast<std::size_t>(index) >= devices.size()) {
        return ft::DEVICE_NOT_FOUND;
    }
    open[static_cast<std::size_t>(index)] = true;
    handle = handleOf(index);
    return ft::OK;
}

FT_STATUS ScriptedDriver::FT_Close(FT_HANDLE handle) {
    if (FT_STATUS s = enter(DriverCall::Close)) return s;
    const int i = openIndex(handle);
    if (i < 0) return ft::INVALID_HANDLE;
    open[static_cast<std::size_t>(i)] = false;
    return ft::OK;
}

FT_STATUS ScriptedDriver::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t b) {
    if (FT_STATUS s = enter(DriverCall::SetBaudRate)) return s;
    if (openIndex(handle) < 0) return ft::INVALID_HANDLE;
    baud = b;
    return ft::OK;
}

FT_STATUS ScriptedDriver::FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                    std::uint8_t stopBits, std::uint8_t parity) {
    if (FT_STATUS s = enter(DriverCall::SetDataCharacteristics)) return s;
    if (openIndex(handle) < 0) return ft::INVALID_HANDLE;
    dataCharacteristics = {wordLength, stopBits, parity};
    return ft::OK;
}

FT_STATUS ScriptedDriver::FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flow,
                                            std::uint8_t xon, std::uint8_t xoff) {
    if (FT_STATUS s = enter(DriverCall::SetFlowControl)) return s;
    if (openIndex(handle) < 0) return ft::INVALID_HANDLE;
    flowControl = {flow, xon, xoff};
    return ft::OK;
}

#define SCRIPTED_LINE_CALL(Name, Line, State)               \
    FT_STATUS ScriptedDriver::FT_##Name(FT_HANDLE handle) { \
        if (FT_STATUS s = enter(DriverCall::Name)) return s; \
        if (openIndex(handle) < 0) return ft::INVALID_HANDLE; \
        lines[Line] = State;                                 \
        return ft::OK;                                       \
    }
SCRIPTED_LINE_CALL(SetDtr, "DTR", true)
SCRIPTED_LINE_CALL(ClrDtr, "DTR", false)
SCRIPTED_LINE_CALL(SetRts, "RTS", true)
SCRIPTED_LINE_CALL(ClrRts, "RTS", false)
#undef SCRIPTED_LINE_CALL

FT_STATUS ScriptedDriver::FT_GetModemStatus(FT_HANDLE handle, std::uint32_t& status) {
    if (FT_STATUS s = enter(DriverCall::GetModemStatus)) return s;
    if (openIndex(handle) < 0) return ft::INVALID_HANDLE;
    status = modemStatus;
    return ft::OK;
}

FT_STATUS ScriptedDriver::FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& bytesWaiting) {
    if (FT_STATUS s = enter(DriverCall::GetQueueStatus)) return s;
    if (openIndex(handle) < 0) return ft::INVALID_HANDLE;
    bytesWaiting = static_cast<std::uint32_t>(rx_.size());
    return ft::OK;
}

FT_STATUS ScriptedDriver::FT_Purge(FT_HANDLE handle, std::uint32_t mask) {
    if (FT_STATUS s = enter(DriverCall::Purge)) return s;
    if (openIndex(handle) < 0) return ft::INVALID_HANDLE;
    if (mask & ft::PURGE_RX) rx_.clear();
    if (queueKeepsRefilling) rx_.push_back(0x00);
    return ft::OK;
}

FT_STATUS ScriptedDriver::FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length,
                                  std::uint32_t& bytesRead) {
    if (FT_STATUS s = enter(DriverCall::Read)) return s;
    if (openIndex(handle) < 0) return ft::INVALID_HANDLE;
    readLengths.push_back(length);
    const std::uint32_t n = std::min<std::uint32_t>(length, static_cast<std::uint32_t>(rx_.size()));
    for (std::uint32_t i = 0; i < n; ++i) {
        buffer[i] = rx_.front();
        rx_.pop_front();
    }
    bytesRead = n + overreport;
    return ft::OK;
}

FT_STATUS ScriptedDriver::FT_Write(FT_HANDLE handle, const std::uint8_t* buffer,
                                   std::uint32_t length, std::uint32_t& bytesWritten) {
    if (FT_STATUS s = enter(DriverCall::Write)) return s;
    if (openIndex(handle) < 0) return ft::INVALID_HANDLE;
    std::vector<std::uint8_t> bytes(buffer, buffer + length);
    writes.push_back({clock_.now(), bytes});
    bytesWritten = length > shortWrite ? length - shortWrite : 0;
    if (echo) {
        rx_.insert(rx_.end(), bytes.begin(), bytes.end());
        if (length > 1) {
            rx_.push_back('H');
            rx_.push_back('V');
        }
    }
    if (length > 1 && !answers.empty()) {
        auto answer = answers.front();
        answers.pop_front();
        if (answer) arriveAt(clock_.now() + answerDelay, *answer);
    }
    return ft::OK;
}

FT_STATUS ScriptedDriver::FT_Reload(std::uint16_t vendorId, std::uint16_t productId) {
    reloads.emplace_back(vendorId, productId);
    return enter(DriverCall::Reload);
}

FT_STATUS ScriptedDriver::FT_Rescan() { return enter(DriverCall::Rescan); }

FT_STATUS ScriptedDriver::FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) {
    if (FT_STATUS s = enter(DriverCall::SetLatencyTimer)) return s;
    if (openIndex(handle) < 0) return ft::INVALID_HANDLE;
    latencyTimerMs = milliseconds;
    return ft::OK;
}

FT_STATUS ScriptedDriver::FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                                         std::uint32_t writeTimeoutMs) {
    if (FT_STATUS s = enter(DriverCall::SetTimeouts)) return s;
    if (openIndex(handle) < 0) return ft::INVALID_HANDLE;
    timeouts = std::make_pair(readTimeoutMs, writeTimeoutMs);
    return ft::OK;
}

FT_STATUS ScriptedDriver::FT_SetVIDPID(std::uint32_t vendorId, std::uint32_t productId) {
    if (FT_STATUS s = enter(DriverCall::SetVIDPID)) return s;
    vidPids.emplace_back(vendorId, productId);
    return ft::OK;
}
