#include "support/RecordingDriver.h"

#include "base/VirtualClock.h"

#include <cstdio>
#include <cstring>

namespace {
std::string Hex(const std::uint8_t* bytes, std::uint32_t length) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<std::size_t>(length) * 2);
    for (std::uint32_t i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::string Num(std::uint64_t value) { return std::to_string(value); }
}  // namespace

RecordingDriver::RecordingDriver(FtdiDriver& inner, VirtualClock& clock)
    : inner_(inner), clock_(clock) {}

std::string RecordingDriver::text() const {
    std::string all;
    for (const std::string& line : lines_) all += line + "\n";
    return all;
}

std::string RecordingDriver::handleName(FT_HANDLE handle) {
    if (handle == nullptr) return "h0";
    auto found = handles_.find(handle);
    if (found == handles_.end()) {
        found = handles_.emplace(handle, static_cast<int>(handles_.size()) + 1).first;
    }
    return "h" + std::to_string(found->second);
}

FT_STATUS RecordingDriver::record(const char* call, const std::string& arguments, FT_STATUS status,
                                  const std::string& results) {
    const std::int64_t micros = clock_.nowMicros();
    char time[32];
    std::snprintf(time, sizeof time, "%lld.%06lld", static_cast<long long>(micros / 1000000),
                  static_cast<long long>(micros % 1000000));
    std::string line = std::string(time) + " " + call;
    if (!arguments.empty()) line += " " + arguments;
    line += " -> " + Num(status);
    if (!results.empty()) line += " " + results;
    lines_.push_back(line);
    return status;
}

FT_STATUS RecordingDriver::onHandle(const char* call, FT_HANDLE handle,
                                    const std::function<FT_STATUS()>& pass) {
    const std::string name = handleName(handle);
    return record(call, name, pass());
}

FT_STATUS RecordingDriver::FT_ListDevicesCount(std::uint32_t& count) {
    const FT_STATUS status = inner_.FT_ListDevicesCount(count);
    return record("FT_ListDevicesCount", "", status, "count=" + Num(count));
}

FT_STATUS RecordingDriver::FT_ListDevicesByIndex(std::uint32_t index, char (&description)[256]) {
    const FT_STATUS status = inner_.FT_ListDevicesByIndex(index, description);
    const void* nul = std::memchr(description, '\0', sizeof description);
    const std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - description) : sizeof description;
    return record("FT_ListDevicesByIndex", Num(index), status,
                  "\"" + std::string(description, length) + "\"");
}

FT_STATUS RecordingDriver::FT_Open(int index, FT_HANDLE& handle) {
    const FT_STATUS status = inner_.FT_Open(index, handle);
    // A handle the driver gives out again after a close counts as a new one.
    if (status == ft::OK && handle != nullptr) handles_.erase(handle);
    return record("FT_Open", std::to_string(index), status, handleName(handle));
}

FT_STATUS RecordingDriver::FT_Close(FT_HANDLE handle) {
    return onHandle("FT_Close", handle, [&] { return inner_.FT_Close(handle); });
}

FT_STATUS RecordingDriver::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baud) {
    const std::string name = handleName(handle);
    return record("FT_SetBaudRate", name + " " + Num(baud), inner_.FT_SetBaudRate(handle, baud));
}

FT_STATUS RecordingDriver::FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                     std::uint8_t stopBits, std::uint8_t parity) {
    const std::string name = handleName(handle);
    return record("FT_SetDataCharacteristics",
                  name + " " + Num(wordLength) + " " + Num(stopBits) + " " + Num(parity),
                  inner_.FT_SetDataCharacteristics(handle, wordLength, stopBits, parity));
}

FT_STATUS RecordingDriver::FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flow,
                                             std::uint8_t xon, std::uint8_t xoff) {
    const std::string name = handleName(handle);
    return record("FT_SetFlowControl", name + " " + Num(flow) + " " + Num(xon) + " " + Num(xoff),
                  inner_.FT_SetFlowControl(handle, flow, xon, xoff));
}

FT_STATUS RecordingDriver::FT_SetDtr(FT_HANDLE handle) {
    return onHandle("FT_SetDtr", handle, [&] { return inner_.FT_SetDtr(handle); });
}

FT_STATUS RecordingDriver::FT_ClrDtr(FT_HANDLE handle) {
    return onHandle("FT_ClrDtr", handle, [&] { return inner_.FT_ClrDtr(handle); });
}

FT_STATUS RecordingDriver::FT_SetRts(FT_HANDLE handle) {
    return onHandle("FT_SetRts", handle, [&] { return inner_.FT_SetRts(handle); });
}

FT_STATUS RecordingDriver::FT_ClrRts(FT_HANDLE handle) {
    return onHandle("FT_ClrRts", handle, [&] { return inner_.FT_ClrRts(handle); });
}

FT_STATUS RecordingDriver::FT_GetModemStatus(FT_HANDLE handle, std::uint32_t& modem) {
    const std::string name = handleName(handle);
    const FT_STATUS status = inner_.FT_GetModemStatus(handle, modem);
    return record("FT_GetModemStatus", name, status, "modem=" + Num(modem));
}

FT_STATUS RecordingDriver::FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& bytesWaiting) {
    const std::string name = handleName(handle);
    const FT_STATUS status = inner_.FT_GetQueueStatus(handle, bytesWaiting);
    return record("FT_GetQueueStatus", name, status, "waiting=" + Num(bytesWaiting));
}

FT_STATUS RecordingDriver::FT_Purge(FT_HANDLE handle, std::uint32_t mask) {
    const std::string name = handleName(handle);
    return record("FT_Purge", name + " " + Num(mask), inner_.FT_Purge(handle, mask));
}

FT_STATUS RecordingDriver::FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length,
                                   std::uint32_t& bytesRead) {
    const std::string name = handleName(handle);
    const FT_STATUS status = inner_.FT_Read(handle, buffer, length, bytesRead);
    const std::uint32_t shown = buffer == nullptr ? 0 : (bytesRead < length ? bytesRead : length);
    return record("FT_Read", name + " " + Num(length), status,
                  "got=" + Num(bytesRead) + " " + Hex(buffer, shown));
}

FT_STATUS RecordingDriver::FT_Write(FT_HANDLE handle, const std::uint8_t* buffer,
                                    std::uint32_t length, std::uint32_t& bytesWritten) {
    const std::string name = handleName(handle);
    const std::string bytes = buffer == nullptr ? std::string() : Hex(buffer, length);
    const FT_STATUS status = inner_.FT_Write(handle, buffer, length, bytesWritten);
    return record("FT_Write", name + " " + Num(length) + " " + bytes, status,
                  "written=" + Num(bytesWritten));
}

FT_STATUS RecordingDriver::FT_Reload(std::uint16_t vendorId, std::uint16_t productId) {
    return record("FT_Reload", Num(vendorId) + " " + Num(productId),
                  inner_.FT_Reload(vendorId, productId));
}

FT_STATUS RecordingDriver::FT_Rescan() { return record("FT_Rescan", "", inner_.FT_Rescan()); }
