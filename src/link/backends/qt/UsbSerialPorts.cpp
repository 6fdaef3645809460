#include "link/backends/UsbSerialPorts.h"

#include <QSerialPortInfo>

std::vector<SerialPortEntry> UsbSerialPortsOf(std::uint16_t vendorId) {
    std::vector<SerialPortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (!info.hasVendorIdentifier() || info.vendorIdentifier() != vendorId) continue;
        ports.push_back({info.systemLocation().toStdString(), info.description().toStdString()});
    }
    return ports;
}
