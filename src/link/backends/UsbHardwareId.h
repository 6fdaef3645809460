#pragma once

#include <cstdint>
#include <string>

// The USB vendor and product IDs in a device's hardware ID as the system's device list gives it:
// "USB\VID_0403&PID_6001&REV_0600", or "FTDIBUS\COMPORT&VID_0403&PID_6015" for the serial port
// that a USB-serial chip's driver adds. Letter case does not matter.
struct UsbIds {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// False when the text names no vendor ID or no product ID, each as four hexadecimal digits.
bool ParseUsbHardwareId(const std::string& hardwareId, UsbIds& ids);
