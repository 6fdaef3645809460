#include "link/D2XX.h"

#include "base/Panel.h"

namespace {
// Serial settings of the interface cradle: 14400 baud, 8 data bits, 1 stop bit, no parity,
// no flow control.
constexpr std::uint32_t BaudRate = 14400;
constexpr std::uint8_t WordLength8 = 8;
constexpr std::uint8_t StopBits1 = 0;
constexpr std::uint8_t ParityNone = 0;
constexpr std::uint16_t FlowNone = 0;

const char* const NoDeviceText = "No Caldrix USB Devices Detected!";
const char* const NoDeviceTitle = "No USB Interface Found";
}  // namespace

D2XX::D2XX(FtdiDriver& driver, Clock& clock, Panel& panel, FrameBuffers& buffers,
           std::uint16_t interfaceProductIdBase)
    : driver_(driver), clock_(clock), panel_(panel), buf_(buffers),
      productIdBase_(interfaceProductIdBase) {}

bool D2XX::ConfigurePort(int index) {
    if (!validSlot(index)) return false;
    FT_HANDLE handle = FtHandle[static_cast<std::size_t>(index)];

    storeStatus(driver_.FT_SetBaudRate(handle, BaudRate));
    if (FtStatus != 0) return false;
    storeStatus(driver_.FT_SetDataCharacteristics(handle, WordLength8, StopBits1, ParityNone));
    if (FtStatus != 0) return false;
    storeStatus(driver_.FT_SetFlowControl(handle, FlowNone, 0, 0));
    return FtStatus == 0;
}

bool D2XX::ReadModemStatus(int index) {
    if (!validSlot(index)) return false;
    const auto slot = static_cast<std::size_t>(index);
    std::uint32_t modem = 0;
    storeStatus(driver_.FT_GetModemStatus(FtHandle[slot], modem));
    if (FtStatus != 0) return false;
    PortLines[slot].CTS = (modem & ft::MODEM_CTS) != 0;
    PortLines[slot].DSR = (modem & ft::MODEM_DSR) != 0;
    PortLines[slot].DCD = (modem & ft::MODEM_DCD) != 0;
    return true;
}

bool D2XX::SetControlLines(int index) {
    if (!validSlot(index)) return false;
    const auto slot = static_cast<std::size_t>(index);
    FT_HANDLE handle = FtHandle[slot];

    storeStatus(PortLines[slot].DTR ? driver_.FT_SetDtr(handle) : driver_.FT_ClrDtr(handle));
    if (FtStatus != 0) return false;
    storeStatus(PortLines[slot].RTS ? driver_.FT_SetRts(handle) : driver_.FT_ClrRts(handle));
    return FtStatus == 0;
}

void D2XX::CloseAll() {
    for (std::size_t i = 0; i < Slots; ++i) {
        if (!PortOpen[i]) continue;
        storeStatus(driver_.FT_Close(FtHandle[i]));
        FtHandle[i] = nullptr;
        PortOpen[i] = false;
    }
}

void D2XX::showNoDeviceMessage() {
    if (NoDeviceMsgShown) return;
    NoDeviceMsgShown = true;
    panel_.showMessage(NoDeviceText, NoDeviceTitle, MsgIcon::None, MsgButtons::Ok);
}

void D2XX::noteRefusal() {
    Refusal = driver_.LastOpenRefusal();
    InterfaceInUse = Refusal.reason == OpenRefusal::Reason::InUse;
}

void D2XX::clearRefusal() {
    Refusal = OpenRefusal{};
    InterfaceInUse = false;
}
