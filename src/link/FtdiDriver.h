#pragma once

#include "link/OpenRefusal.h"

#include <cstdint>

// The calls of the USB-serial driver that the link uses, one method per call, named as the
// driver publishes them. Every method returns the driver's status code; FT_OK (0) is success.
// Backends: the vendor library loaded at run time, the operating system's serial ports, and the
// simulated cradle.
using FT_HANDLE = void*;
using FT_STATUS = std::uint32_t;

namespace ft {
constexpr FT_STATUS OK = 0;
constexpr FT_STATUS INVALID_HANDLE = 1;
constexpr FT_STATUS DEVICE_NOT_FOUND = 2;
constexpr FT_STATUS DEVICE_NOT_OPENED = 3;
constexpr FT_STATUS IO_ERROR = 4;
constexpr FT_STATUS INVALID_PARAMETER = 6;
constexpr FT_STATUS OTHER_ERROR = 18;
constexpr FT_STATUS NOT_SUPPORTED = 17;

constexpr std::uint32_t LIST_NUMBER_ONLY = 0x80000000u;
constexpr std::uint32_t LIST_BY_INDEX = 0x40000000u;
constexpr std::uint32_t OPEN_BY_DESCRIPTION = 2u;

constexpr std::uint32_t PURGE_RX = 1u;
constexpr std::uint32_t PURGE_TX = 2u;

constexpr std::uint32_t MODEM_CTS = 0x10u;
constexpr std::uint32_t MODEM_DSR = 0x20u;
constexpr std::uint32_t MODEM_RI = 0x40u;
constexpr std::uint32_t MODEM_DCD = 0x80u;

constexpr std::uint16_t VENDOR_ID = 0x0403;
constexpr std::uint16_t DEFAULT_PRODUCT_ID_BASE = 0x6001;
}  // namespace ft

class FtdiDriver {
public:
    virtual ~FtdiDriver() = default;

    // FT_ListDevices with FT_LIST_NUMBER_ONLY: the number of devices. On failure `count` is
    // left as it was.
    virtual FT_STATUS FT_ListDevicesCount(std::uint32_t& count) = 0;
    // FT_ListDevices with FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION: the description of device
    // `index`, NUL-terminated, into a 256-byte buffer.
    virtual FT_STATUS FT_ListDevicesByIndex(std::uint32_t index, char (&description)[256]) = 0;

    virtual FT_STATUS FT_Open(int index, FT_HANDLE& handle) = 0;
    virtual FT_STATUS FT_Close(FT_HANDLE handle) = 0;
    virtual FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baud) = 0;
    virtual FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                std::uint8_t stopBits, std::uint8_t parity) = 0;
    virtual FT_STATUS FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flow, std::uint8_t xon,
                                        std::uint8_t xoff) = 0;
    virtual FT_STATUS FT_SetDtr(FT_HANDLE handle) = 0;
    virtual FT_STATUS FT_ClrDtr(FT_HANDLE handle) = 0;
    virtual FT_STATUS FT_SetRts(FT_HANDLE handle) = 0;
    virtual FT_STATUS FT_ClrRts(FT_HANDLE handle) = 0;
    virtual FT_STATUS FT_GetModemStatus(FT_HANDLE handle, std::uint32_t& status) = 0;
    virtual FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& bytesWaiting) = 0;
    virtual FT_STATUS FT_Purge(FT_HANDLE handle, std::uint32_t mask) = 0;
    virtual FT_STATUS FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length,
                              std::uint32_t& bytesRead) = 0;
    virtual FT_STATUS FT_Write(FT_HANDLE handle, const std::uint8_t* buffer, std::uint32_t length,
                               std::uint32_t& bytesWritten) = 0;
    // Optional calls (see IsOptionalCall): a driver that lacks one answers ft::NOT_SUPPORTED.
    // The driver reloads itself for one USB product, and the system lists its devices anew; the
    // device may then be missing from the listing for a second or more.
    virtual FT_STATUS FT_Reload(std::uint16_t vendorId, std::uint16_t productId) = 0;
    virtual FT_STATUS FT_Rescan() = 0;
    // How long the chip holds back a short piece of received data before it sends it on (1 to
    // 255 ms; the chip's own default is 16 ms).
    virtual FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) = 0;
    // Time-outs of FT_Read and FT_Write in milliseconds: a write that cannot finish in time
    // returns instead of hanging.
    virtual FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                                     std::uint32_t writeTimeoutMs) = 0;
    // Adds a USB vendor and product ID to those the driver lists (needed before listing for
    // product IDs the vendor's library does not know by itself).
    virtual FT_STATUS FT_SetVIDPID(std::uint32_t vendorId, std::uint32_t productId) = 0;

    // Not a vendor call: why the last FT_Open failed, or why the last count listing found no
    // device although one is plugged in, as far as the driver can tell; Reason::None otherwise.
    // Each count listing and each open starts it afresh.
    virtual OpenRefusal LastOpenRefusal() const { return {}; }
};
