#pragma once

#include "link/FtdiDriver.h"
#include "link/TraceEntry.h"

#include <cstdint>
#include <functional>
#include <map>

// An FtdiDriver that passes every call on to another driver and hands each call, with its
// answer, as a TraceEntry to `sink`. Handles are numbered in the order they first appear
// (0 is the null handle); a handle the driver gives out again after a close counts as a new one.
// The wire trace (TraceWriter), its replay (ReplayDriver) and the tests' wire transcripts are
// made of these entries.
class RecordingDriver : public FtdiDriver {
public:
    using Sink = std::function<void(const TraceEntry&)>;
    // `nowMicros` gives the time of each entry.
    RecordingDriver(FtdiDriver& inner, std::function<std::int64_t()> nowMicros, Sink sink);

    FT_STATUS FT_ListDevicesCount(std::uint32_t& count) override;
    FT_STATUS FT_ListDevicesByIndex(std::uint32_t index, char (&description)[256]) override;
    FT_STATUS FT_Open(int index, FT_HANDLE& handle) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baud) override;
    FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                        std::uint8_t stopBits, std::uint8_t parity) override;
    FT_STATUS FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flow, std::uint8_t xon,
                                std::uint8_t xoff) override;
    FT_STATUS FT_SetDtr(FT_HANDLE handle) override;
    FT_STATUS FT_ClrDtr(FT_HANDLE handle) override;
    FT_STATUS FT_SetRts(FT_HANDLE handle) override;
    FT_STATUS FT_ClrRts(FT_HANDLE handle) override;
    FT_STATUS FT_GetModemStatus(FT_HANDLE handle, std::uint32_t& status) override;
    FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& bytesWaiting) override;
    FT_STATUS FT_Purge(FT_HANDLE handle, std::uint32_t mask) override;
    FT_STATUS FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length,
                      std::uint32_t& bytesRead) override;
    FT_STATUS FT_Write(FT_HANDLE handle, const std::uint8_t* buffer, std::uint32_t length,
                       std::uint32_t& bytesWritten) override;
    FT_STATUS FT_Reload(std::uint16_t vendorId, std::uint16_t productId) override;
    FT_STATUS FT_Rescan() override;
    FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) override;
    FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                             std::uint32_t writeTimeoutMs) override;
    FT_STATUS FT_SetVIDPID(std::uint32_t vendorId, std::uint32_t productId) override;
    OpenRefusal LastOpenRefusal() const override { return inner_.LastOpenRefusal(); }

protected:
    // The time an entry made now would carry.
    std::int64_t nowMicros() const { return nowMicros_(); }

private:
    int handleNumber(FT_HANDLE handle);
    // The entry of a call: its name, its handle when it takes one, and its arguments.
    TraceEntry entry(DriverCall call, std::vector<std::uint64_t> args = {});
    TraceEntry entry(DriverCall call, FT_HANDLE handle, std::vector<std::uint64_t> args = {});
    // A call whose only argument is the handle.
    FT_STATUS onHandle(DriverCall call, FT_HANDLE handle, FT_STATUS (FtdiDriver::*pass)(FT_HANDLE));
    // Stamps the entry with the time and `status`, hands it on, returns `status`.
    FT_STATUS done(TraceEntry& entry, FT_STATUS status);

    FtdiDriver& inner_;
    std::function<std::int64_t()> nowMicros_;
    Sink sink_;
    std::map<FT_HANDLE, int> handles_;
};
