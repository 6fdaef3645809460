#include "link/backends/UsbSerialPorts.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace {
// Port names in a stable order in which ttyUSB2 comes before ttyUSB10 and COM3 before COM10.
bool NameOrder(const SerialPortEntry& a, const SerialPortEntry& b) {
    if (a.location.size() != b.location.size()) return a.location.size() < b.location.size();
    return a.location < b.location;
}
}  // namespace

std::vector<SerialPortEntry> UsbSerialPortsOf(std::uint16_t vendorId) {
    std::vector<SerialPortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (!info.hasVendorIdentifier() || info.vendorIdentifier() != vendorId) continue;
        ports.push_back({info.systemLocation().toStdString(), info.description().toStdString()});
    }
    std::sort(ports.begin(), ports.end(), NameOrder);
    return ports;
}
