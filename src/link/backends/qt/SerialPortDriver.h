#pragma once

#include "link/backends/SystemSerialDriver.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QCoreApplication;
class QSerialPort;

// The system's serial ports through Qt, outside Windows: the kernel's driver for the cradle's
// USB-serial chip, or a pseudo-terminal of a test rig.
//
// Works from any plain thread without an event loop: bytes that have arrived are fetched from
// the port whenever the queue is asked for, and writes are pushed out at once. A program without
// a Qt application object (the command line) gets one for as long as a driver exists.
//
// An open port is this program's alone: the device itself is locked, whatever name it was
// reached by, and an open refused because another program holds it, or because the user may not
// open it, says so through LastOpenRefusal.
class SerialPortDriver : public SystemSerialDriver {
public:
    // `port` empty: enumerate the system's ports. Otherwise list only `port`, described by
    // `description` (the port's name when that is empty).
    explicit SerialPortDriver(std::string port = {}, std::string description = {});
    ~SerialPortDriver() override;
    SerialPortDriver(const SerialPortDriver&) = delete;
    SerialPortDriver& operator=(const SerialPortDriver&) = delete;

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
    // On Linux the port's low-latency flag (TIOCSSERIAL with ASYNC_LOW_LATENCY, which any user
    // who may open the port may set): the kernel's driver then hands received bytes on at once,
    // whatever the value. A port without the setting (a pseudo-terminal) answers NOT_SUPPORTED;
    // elsewhere it is not supported at all.
    FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) override;
    FT_STATUS FT_Write(FT_HANDLE handle, const std::uint8_t* buffer, std::uint32_t length,
                       std::uint32_t& bytesWritten) override;

private:
    struct OpenPort;

    std::vector<ListedPort> systemPorts() override;
    // The open port behind a handle this driver gave out, or nullptr.
    QSerialPort* port(FT_HANDLE handle) const;
    FT_STATUS setLine(FT_HANDLE handle, ModemLine line, bool state) override;
    // Moves the bytes that have arrived at the port into its receive queue.
    FT_STATUS fetchArrived(QSerialPort& port);

    std::shared_ptr<QCoreApplication> application_;  // null when the program has its own
    // Each open port is owned here with the lock on its device; its handle is the address of
    // its port object.
    std::map<FT_HANDLE, std::unique_ptr<OpenPort>> open_;
};
