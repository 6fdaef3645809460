#include "link/backends/SystemSerialDriver.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Flow-control words of the driver interface.
constexpr std::uint16_t kFlowNone = 0x0000;
constexpr std::uint16_t kFlowRtsCts = 0x0100;
constexpr std::uint16_t kFlowDtrDsr = 0x0200;
constexpr std::uint16_t kFlowXonXoff = 0x0400;

// Stop-bit codes of the driver interface; parity codes run 0 none, 1 odd, 2 even, 3 mark,
// 4 space.
constexpr std::uint8_t kStopBits1 = 0;
constexpr std::uint8_t kStopBits2 = 2;

// Port names in a stable order in which ttyUSB2 comes before ttyUSB10 and COM3 before COM10.
bool NameOrder(const SystemSerialDriver::ListedPort& a, const SystemSerialDriver::ListedPort& b) {
    if (a.location.size() != b.location.size()) return a.location.size() < b.location.size();
    return a.location < b.location;
}

}  // namespace

SystemSerialDriver::SystemSerialDriver(std::string port, std::string description)
    : configuredPort_(std::move(port)), configuredDescription_(std::move(description)) {}

void SystemSerialDriver::enumerate() {
    listed_ = true;
    if (!configuredPort_.empty()) {
        listing_ = {{configuredPort_, configuredDescription_.empty() ? configuredPort_
                                                                     : configuredDescription_}};
        return;
    }
    listing_ = systemPorts();
    std::sort(listing_.begin(), listing_.end(), NameOrder);
}

const SystemSerialDriver::ListedPort* SystemSerialDriver::listedPort(int index) {
    if (!listed_) enumerate();
    if (index < 0 || static_cast<std::size_t>(index) >= listing_.size()) return nullptr;
    return &listing_[static_cast<std::size_t>(index)];
}

FT_STATUS SystemSerialDriver::FT_ListDevicesCount(std::uint32_t& count) {
    refusal_ = {};
    enumerate();
    count = static_cast<std::uint32_t>(listing_.size());
    return ft::OK;
}

FT_STATUS SystemSerialDriver::FT_ListDevicesByIndex(std::uint32_t index, char (&description)[256]) {
    if (!listed_) enumerate();
    if (index >= listing_.size()) return ft::DEVICE_NOT_FOUND;
    const std::string& text = listing_[index].description;
    const std::size_t length = std::min(text.size(), sizeof description - 1);
    std::memcpy(description, text.data(), length);
    description[length] = '\0';
    return ft::OK;
}

FT_STATUS SystemSerialDriver::FT_Reload(std::uint16_t /*vendorId*/, std::uint16_t /*productId*/) {
    enumerate();
    return ft::OK;
}

FT_STATUS SystemSerialDriver::FT_Rescan() {
    enumerate();
    return ft::OK;
}

FT_STATUS SystemSerialDriver::FT_SetTimeouts(FT_HANDLE /*handle*/, std::uint32_t /*readTimeoutMs*/,
                                             std::uint32_t /*writeTimeoutMs*/) {
    return ft::OK;
}

FT_STATUS SystemSerialDriver::FT_SetVIDPID(std::uint32_t /*vendorId*/, std::uint32_t /*productId*/) {
    return ft::NOT_SUPPORTED;
}

FT_STATUS DecodeDataCharacteristics(std::uint8_t wordLength, std::uint8_t stopBits,
                                    std::uint8_t parity, SerialFrame& frame) {
    if (wordLength < 5 || wordLength > 8) return ft::INVALID_PARAMETER;
    if (stopBits != kStopBits1 && stopBits != kStopBits2) return ft::INVALID_PARAMETER;
    static constexpr SerialParity kParities[] = {SerialParity::None, SerialParity::Odd,
                                                SerialParity::Even, SerialParity::Mark,
                                                SerialParity::Space};
    if (parity >= std::size(kParities)) return ft::INVALID_PARAMETER;
    frame.dataBits = wordLength;
    frame.twoStopBits = stopBits == kStopBits2;
    frame.parity = kParities[parity];
    return ft::OK;
}

FT_STATUS DecodeFlowControl(std::uint16_t word, SerialFlow& flow) {
    switch (word) {
    case kFlowNone:
        flow = SerialFlow::None;
        return ft::OK;
    case kFlowRtsCts:
        flow = SerialFlow::RtsCts;
        return ft::OK;
    case kFlowXonXoff:
        flow = SerialFlow::XonXoff;
        return ft::OK;
    case kFlowDtrDsr:
        return ft::NOT_SUPPORTED;
    default:
        return ft::INVALID_PARAMETER;
    }
}
