#pragma once

#include "link/FtdiDriver.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class VirtualClock;

// An FtdiDriver that passes every call on to another driver and writes one line per call: the
// virtual time, the call, its arguments (bytes written in hexadecimal), the status and what the
// call gave back (bytes read in hexadecimal). Handles are numbered in the order they first
// appear (h1, h2, ...; h0 is the null handle), so that two runs of the same operations give the
// same lines.
class RecordingDriver : public FtdiDriver {
public:
    RecordingDriver(FtdiDriver& inner, VirtualClock& clock);

    const std::vector<std::string>& lines() const { return lines_; }
    // Every line followed by a line feed.
    std::string text() const;
    // Adds a line of its own, such as the name of the step that follows ("# identify").
    void note(const std::string& text) { lines_.push_back("# " + text); }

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
    OpenRefusal LastOpenRefusal() const override { return inner_.LastOpenRefusal(); }

private:
    std::string handleName(FT_HANDLE handle);
    // Writes "<time> <call> <arguments> -> <status>[ <results>]".
    FT_STATUS record(const char* call, const std::string& arguments, FT_STATUS status,
                     const std::string& results = {});
    // A call whose only argument is the handle.
    FT_STATUS onHandle(const char* call, FT_HANDLE handle, const std::function<FT_STATUS()>& pass);

    FtdiDriver& inner_;
    VirtualClock& clock_;
    std::map<FT_HANDLE, int> handles_;
    std::vector<std::string> lines_;
};
