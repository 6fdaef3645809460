#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A serial port of the system as the drivers list it.
struct SerialPortEntry {
    std::string location;     // what the port is opened by (/dev/ttyUSB0, COM4)
    std::string description;  // the USB product text of its device
};

// The system's serial ports of the USB devices of `vendorId`, in any order. On Linux these are
// the devices that the kernel's own USB-serial driver holds.
std::vector<SerialPortEntry> UsbSerialPortsOf(std::uint16_t vendorId);
