// A stand-in for the vendor's D2XX library: the same call names with C linkage, recording each
// call and answering from the script in StandinState. Built three times: complete (as the
// library is on Windows, with FT_SetVIDPID too), without the optional calls
// (STANDIN_WITHOUT_OPTIONAL_CALLS: no FT_Reload, FT_Rescan, FT_SetLatencyTimer, FT_SetTimeouts or
// FT_SetVIDPID) and without FT_Purge (STANDIN_WITHOUT_PURGE), a library that lacks a call the
// link needs.
#include "StandinControl.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(_WIN32)
#define STANDIN_EXPORT extern "C" __declspec(dllexport)
#else
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using Status = std::uint32_t;
using Dword = std::uint32_t;

constexpr Status kOk = 0;
constexpr Status kInvalidHandle = 1;
constexpr Status kDeviceNotFound = 2;
constexpr Status kDeviceNotOpened = 3;
constexpr Dword kListNumberOnly = 0x80000000u;
constexpr Dword kListByIndex = 0x40000000u;
constexpr std::size_t kDescriptionLimit = 64;  // the real library's description field

StandinState state;
// Handles are addresses of these tokens, one per listing index.
char handleTokens[16];

// A program that loads the stand-in without scripting it (a test runs the command line on it)
// lists the devices named in STANDIN_DEVICES, separated by ';'.
struct EnvironmentScript {
    EnvironmentScript() {
        const char* names = std::getenv("STANDIN_DEVICES");
        if (names == nullptr) return;
        std::string rest = names;
        for (std::size_t at; (at = rest.find(';')) != std::string::npos; rest.erase(0, at + 1)) {
            state.devices.push_back(rest.substr(0, at));
        }
        if (!rest.empty()) state.devices.push_back(rest);
    }
} environmentScript;

std::uint64_t Number(const void* p) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
}

Status Record(const char* name, std::vector<std::uint64_t> args) {
    state.calls.push_back({name, std::move(args)});
    auto found = state.results.find(name);
    if (found == state.results.end() || found->second.empty()) return kOk;
    const Status status = found->second.front();
    found->second.pop_front();
    return status;
}

bool ValidHandle(void* handle) {
    return handle >= static_cast<void*>(handleTokens) &&
           handle < static_cast<void*>(handleTokens + sizeof handleTokens);
}

Status HandleCall(const char* name, void* handle, std::vector<std::uint64_t> args = {}) {
    args.insert(args.begin(), Number(handle));
    const Status status = Record(name, std::move(args));
    if (status != kOk) return status;
    return ValidHandle(handle) ? kOk : kInvalidHandle;
}

}  // namespace

STANDIN_EXPORT StandinState* Standin_State() {
    return &state;
}

STANDIN_EXPORT Status FT_ListDevices(void* arg1, void* arg2, Dword flags) {
    const Status status = Record("FT_ListDevices", {Number(arg1), Number(arg2), flags});
    if (flags == kListNumberOnly) {
        state.lastCountListingFailed = status != kOk;
        // Like the real library, a failed listing leaves the count as it was.
        if (status == kOk) *static_cast<Dword*>(arg1) = static_cast<Dword>(state.devices.size());
        return status;
    }
    if (flags & kListByIndex) {
        if (status != kOk) return status;
        const auto index = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(arg1));
        if (index >= state.devices.size()) return kDeviceNotFound;
        const std::string& text = state.devices[index];
        const std::size_t n = std::min(text.size(), kDescriptionLimit - 1);
        std::memcpy(arg2, text.data(), n);
        static_cast<char*>(arg2)[n] = '\0';
        return kOk;
    }
    return status;
}

STANDIN_EXPORT Status FT_Open(int deviceNumber, void** handle) {
    if (state.lastCountListingFailed) state.openedAfterFailedListing = true;
    const Status status = Record("FT_Open", {static_cast<std::uint64_t>(deviceNumber)});
    if (status != kOk) return status;
    if (deviceNumber < 0 || static_cast<std::size_t>(deviceNumber) >= state.devices.size() ||
        static_cast<std::size_t>(deviceNumber) >= sizeof handleTokens) {
        return kDeviceNotOpened;
    }
    *handle = &handleTokens[deviceNumber];
    return kOk;
}

STANDIN_EXPORT Status FT_Close(void* handle) {
    return HandleCall("FT_Close", handle);
}

STANDIN_EXPORT Status FT_SetBaudRate(void* handle, std::uint32_t baud) {
    return HandleCall("FT_SetBaudRate", handle, {baud});
}

STANDIN_EXPORT Status FT_SetDataCharacteristics(void* handle, std::uint8_t bits, std::uint8_t stop,
                                                std::uint8_t parity) {
    return HandleCall("FT_SetDataCharacteristics", handle, {bits, stop, parity});
}

STANDIN_EXPORT Status FT_SetFlowControl(void* handle, std::uint16_t flow, std::uint8_t xon,
                                        std::uint8_t xoff) {
    return HandleCall("FT_SetFlowControl", handle, {flow, xon, xoff});
}

STANDIN_EXPORT Status FT_SetDtr(void* handle) {
    return HandleCall("FT_SetDtr", handle);
}

STANDIN_EXPORT Status FT_ClrDtr(void* handle) {
    return HandleCall("FT_ClrDtr", handle);
}

STANDIN_EXPORT Status FT_SetRts(void* handle) {
    return HandleCall("FT_SetRts", handle);
}

STANDIN_EXPORT Status FT_ClrRts(void* handle) {
    return HandleCall("FT_ClrRts", handle);
}

STANDIN_EXPORT Status FT_GetModemStatus(void* handle, std::uint32_t* modemStatus) {
    const Status status = HandleCall("FT_GetModemStatus", handle);
    if (status == kOk) *modemStatus = state.modemStatus;
    return status;
}

STANDIN_EXPORT Status FT_GetQueueStatus(void* handle, Dword* waiting) {
    const Status status = HandleCall("FT_GetQueueStatus", handle);
    if (status == kOk) *waiting = static_cast<Dword>(state.receiveQueue.size());
    return status;
}

#ifndef STANDIN_WITHOUT_PURGE
STANDIN_EXPORT Status FT_Purge(void* handle, std::uint32_t mask) {
    const Status status = HandleCall("FT_Purge", handle, {mask});
    if (status == kOk && (mask & 1u)) state.receiveQueue.clear();
    return status;
}
#endif

STANDIN_EXPORT Status FT_Read(void* handle, void* buffer, Dword length, Dword* read) {
    const Status status = HandleCall("FT_Read", handle, {length});
    *read = 0;
    if (status != kOk) return status;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (*read < length && !state.receiveQueue.empty()) {
        out[(*read)++] = state.receiveQueue.front();
        state.receiveQueue.pop_front();
    }
    return kOk;
}

STANDIN_EXPORT Status FT_Write(void* handle, void* buffer, Dword length, Dword* written) {
    const Status status = HandleCall("FT_Write", handle, {length});
    *written = 0;
    if (status != kOk) return status;
    const Dword n = std::min(length, state.writeLimit);
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    state.written.insert(state.written.end(), in, in + n);
    *written = n;
    return kOk;
}

#ifndef STANDIN_WITHOUT_OPTIONAL_CALLS
STANDIN_EXPORT Status FT_Reload(std::uint16_t vendorId, std::uint16_t productId) {
    return Record("FT_Reload", {vendorId, productId});
}

STANDIN_EXPORT Status FT_Rescan() {
    return Record("FT_Rescan", {});
}

STANDIN_EXPORT Status FT_SetLatencyTimer(void* handle, std::uint8_t milliseconds) {
    return HandleCall("FT_SetLatencyTimer", handle, {milliseconds});
}

STANDIN_EXPORT Status FT_SetTimeouts(void* handle, std::uint32_t readTimeout,
                                     std::uint32_t writeTimeout) {
    return HandleCall("FT_SetTimeouts", handle, {readTimeout, writeTimeout});
}

STANDIN_EXPORT Status FT_SetVIDPID(Dword vendorId, Dword productId) {
    return Record("FT_SetVIDPID", {vendorId, productId});
}
#endif
