#include "link/D2XX.h"

#include "base/Clock.h"
#include "base/Delay.h"
#include "base/Panel.h"
#include "link/DeviceListing.h"

#include <exception>
#include <limits>

namespace {
const char* const TooManyTitle = "Too Many USB Interfaces Found";
const char* const TooManyRadioText =
    "More than 1 VTRX Interfaces detected!   Sorvik supports only 1 connection at a time.   "
    "Unplug one interface!";
const char* const TooManyWiredText =
    "More than 1 VANTO Interfaces detected!   Sorvik supports only 1 connection at a time.   "
    "Unplug one interface!";

// A radio interface names both its maker and the radio link in its description.
bool IsRadioInterface(const std::string& description) {
    return description.find("CALDRIX") != std::string::npos &&
           description.find("VTRX") != std::string::npos;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The hourglass for the length of a discovery, back to the default pointer on every exit.
class BusyPointer {
public:
    explicit BusyPointer(Panel& panel) : panel_(panel) { panel_.setBusyPointer(true); }
    ~BusyPointer() { panel_.setBusyPointer(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    Panel& panel_;
};
}  // namespace

bool D2XX::OpenInterface() {
    if (clock_.cancelled()) return false;
    BusyPointer busy(panel_);
    clearRefusal();
    try {
        return openInterfaceSteps();
    } catch (const std::exception&) {
        return false;
    }
}

bool D2XX::openInterfaceSteps() {
    // How many devices the driver lists. A failed listing leaves the last count in place.
    std::uint32_t count = DeviceCount > 0 ? static_cast<std::uint32_t>(DeviceCount) : 0;
    storeStatus(driver_.FT_ListDevicesCount(count));
    const auto maxCount = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    DeviceCount = static_cast<std::int32_t>(count > maxCount ? maxCount : count);
    Delay(clock_, 0.05f);

    if (DeviceCount == 0) {
        noteRefusal();
        showNoDeviceMessage();
        PortOpen[0] = false;
        return false;
    }

    if (PortOpen[0]) {
        // Already open: keep the connection while it still answers.
        NoDeviceMsgShown = false;
        if (ReadModemStatus(0)) return true;
        if (FtHandle[0] != nullptr) storeStatus(driver_.FT_Close(FtHandle[0]));
        FtHandle[0] = nullptr;
        PortOpen[0] = false;
    }

    // The port table has room for five devices; a longer listing cannot be represented.
    if (DeviceCount > Slots) return false;

    int radio = -1;
    for (int j = 0; j < DeviceCount; ++j) {
        const auto slot = static_cast<std::size_t>(j);
        storeStatus(ListDescription(driver_, static_cast<std::uint32_t>(j), DeviceDescription[slot]));
        Delay(clock_, 0.05f);
        if (FtStatus != 0 && j == 0) {
            // The first device is listed once more after a pause; a later index that cannot be
            // listed just keeps an empty description.
            Delay(clock_, 4.0f);
            storeStatus(ListDescription(driver_, 0, DeviceDescription[0]));
            if (FtStatus != 0) return false;
        }
        if (IsRadioInterface(DeviceDescription[slot])) {
            if (radio >= 0) {
                panel_.showMessage(TooManyRadioText, TooManyTitle, MsgIcon::None, MsgButtons::Ok);
                PortOpen[0] = false;
                FtHandle[0] = nullptr;
                return false;
            }
            radio = j;
        }
    }

    int chosen = radio;
    if (chosen < 0) {
        const int last = DeviceCount - 1;
        if (last > 1) {
            panel_.showMessage(TooManyWiredText, TooManyTitle, MsgIcon::None, MsgButtons::Ok);
            PortOpen[0] = false;
            FtHandle[0] = nullptr;
            return false;
        }
        chosen = (last == 1 && IsBlank(DeviceDescription[1])) ? 0 : last;
    }

    DeviceDescription[0] = DeviceDescription[static_cast<std::size_t>(chosen)];
    FT_HANDLE handle = nullptr;
    storeStatus(driver_.FT_Open(chosen, handle));
    FtHandle[0] = handle;
    Delay(clock_, 0.05f);
    if (FtStatus != 0) {
        noteRefusal();
        PortOpen[0] = false;
        return false;
    }

    bool ready = ConfigurePort(0);
    if (ready) {
        PortLines[0].RTS = true;
        PortLines[0].DTR = true;
        ready = SetControlLines(0);
        Delay(clock_, 0.02f);
    }
    if (ready) {
        PortOpen[0] = true;
        return true;
    }
    // Closed again so that the next attempt starts clean.
    storeStatus(driver_.FT_Close(FtHandle[0]));
    FtHandle[0] = nullptr;
    PortOpen[0] = false;
    return false;
}
