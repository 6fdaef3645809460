#pragma once

#include "link/backends/SystemSerialDriver.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The system's COM ports on Windows: the virtual COM port that the driver of the cradle's
// USB-serial chip adds, or any COM port a test rig provides.
//
// The listing comes from the system's device list, by the USB vendor ID of each port's device;
// a configured port ("COM7", "COM12") is opened by its name without listing. Reads never wait:
// they take what has arrived. Modem lines that a port cannot drive or report (a virtual port
// without them) are taken silently and read clear.
class ComPortDriver : public SystemSerialDriver {
public:
    // `port` empty: list the system's ports. Otherwise list only `port`, described by
    // `description` (the port's name when that is empty).
    explicit ComPortDriver(std::string port = {}, std::string description = {});
    ~ComPortDriver() override;
    ComPortDriver(const ComPortDriver&) = delete;
    ComPortDriver& operator=(const ComPortDriver&) = delete;

    FT_STATUS FT_Open(int index, FT_HANDLE& handle) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baud) override;
    FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                        std::uint8_t stopBits, std::uint8_t parity) override;
    FT_STATUS FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flow, std::uint8_t xon,
                                std::uint8_t xoff) override;
    FT_STATUS FT_GetModemStatus(FT_HANDLE handle, std::uint32_t& status) override;
    FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& bytesWaiting) override;
    FT_STATUS FT_Purge(FT_HANDLE handle, std::uint32_t mask) override;
    FT_STATUS FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length,
                      std::uint32_t& bytesRead) override;
    // The COM port's latency is a setting of its USB driver (Device Manager, the port's
    // advanced settings), not something a program sets: not supported.
    FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) override;
    FT_STATUS FT_Write(FT_HANDLE handle, const std::uint8_t* buffer, std::uint32_t length,
                       std::uint32_t& bytesWritten) override;

    // One open port and its line as asked for (Win32 details, in the source).
    struct OpenPort;

private:
    std::vector<ListedPort> systemPorts() override;
    // The open port behind a handle this driver gave out, or nullptr.
    OpenPort* port(FT_HANDLE handle) const;
    FT_STATUS setLine(FT_HANDLE handle, ModemLine line, bool state) override;

    // Each open port is owned here; its handle is the address of its object.
    std::map<FT_HANDLE, std::unique_ptr<OpenPort>> open_;
};

// The path that opens a COM port by name: "\\.\COM12" for "COM12" (from COM10 on the plain name
// does not work); a name that is already such a path is kept.
std::string ComPortPath(const std::string& name);
