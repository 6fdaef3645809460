#pragma once

#include "link/backends/UsbHardwareId.h"

#include <string>
#include <vector>

// A COM port of a USB device as the system's device list knows it (Windows).
struct UsbComPort {
    std::string name;         // "COM7"
    UsbIds ids;               // the USB vendor and product IDs of the device
    std::string description;  // the device's USB product text, else the driver's description
};

// The present COM ports that belong to USB devices, in the device list's order.
std::vector<UsbComPort> ListUsbComPorts();
