#pragma once

#include "link/FtdiDriver.h"
#include "link/backends/UsbSerialPorts.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QSerialPort;

// The operating system's serial ports as the interface driver: the kernel's driver for the
// cradle's USB-serial chip, COM ports, or a pseudo-terminal of a test rig.
//
// The listing holds the USB serial ports of the chip maker's vendor ID, in the order of their
// names, each described by its USB product text; with a configured port only that port is
// listed. Works from any plain thread without an event loop: bytes that have arrived are
// fetched from the port whenever the queue is asked for, and writes are pushed out at once.
//
// An open port is this program's alone: the device itself is locked, whatever name it was
// reached by, and an open refused because another program holds it, or because the user may not
// open it, says so through LastOpenRefusal.
class SerialPortDriver : public FtdiDriver {
public:
    // `port` empty: enumerate the system's ports. Otherwise list only `port`, described by
    // `description` (the port's name when that is empty).
    explicit SerialPortDriver(std::string port = {}, std::string description = {});
    ~SerialPortDriver() override;
    SerialPortDriver(const SerialPortDriver&) = delete;
    SerialPortDriver& operator=(const SerialPortDriver&) = delete;

    // One entry of the listing: what the port is opened by and what the listing reports.
    using ListedPort = SerialPortEntry;
    // The listing as the last count listing (or reload, rescan) left it.
    const std::vector<ListedPort>& listing() const { return listing_; }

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
    OpenRefusal LastOpenRefusal() const override { return refusal_; }

private:
    struct OpenPort;

    // Builds the listing afresh.
    void enumerate();
    // The open port behind a handle this driver gave out, or nullptr.
    QSerialPort* port(FT_HANDLE handle) const;
    // Drives one modem control line; a port without such lines takes it silently.
    FT_STATUS setLine(FT_HANDLE handle, bool dtr, bool state);
    // Moves the bytes that have arrived at the port into its receive queue.
    FT_STATUS fetchArrived(QSerialPort& port);

    std::string configuredPort_;
    std::string configuredDescription_;
    std::vector<ListedPort> listing_;
    bool listed_ = false;
    OpenRefusal refusal_;
    // Each open port is owned here with the lock on its device; its handle is the address of
    // its port object.
    std::map<FT_HANDLE, std::unique_ptr<OpenPort>> open_;
};
