#include "link/D2XX.h"

#include "base/Clock.h"
#include "base/Delay.h"
#include "base/Panel.h"
#include "link/DeviceListing.h"

#include <limits>

namespace {
const char* const DriverCorruptText =
    "Caldrix USB Device Driver is corrupt and requires re-installation!";
const char* const DriverCorruptTitle = "USB Driver Error";
const char* const PortNotRespondingText =
    "USB Port is not responding or the Port is in use by another application!  Try unplugging "
    "it for a few seconds and plugging it back in.";
const char* const PortNotRespondingTitle = "USB Port Error";

// The cradles' product IDs form one block of eight consecutive values.
constexpr int ProductIdCount = 8;
}  // namespace

bool D2XX::RecoverInterface() {
    if (clock_.cancelled()) return false;
    clearRefusal();
    Delay(clock_, 0.1f);
    std::uint32_t count = 0;
    const FT_STATUS listed = driver_.FT_ListDevicesCount(count);
    Delay(clock_, 0.1f);

    if (listed != ft::OK) {
        panel_.showMessage(DriverCorruptText, DriverCorruptTitle, MsgIcon::Critical,
                           MsgButtons::Ok);
        return false;
    }
    if (count == 0) {
        noteRefusal();
        showNoDeviceMessage();
        DeviceCount = 0;
        PortOpen.fill(false);
        return false;
    }

    bool ok = OpenInterface();
    if (!ok && DeviceCount > 0 && ReloadDriver()) {
        Delay(clock_, 0.2f);
        ok = OpenInterface();
    }
    if (!ok) {
        panel_.showMessage(PortNotRespondingText, PortNotRespondingTitle, MsgIcon::Critical,
                           MsgButtons::Ok);
    }
    return ok;
}

bool D2XX::ReloadDriver() {
    bool result = false;
    DeviceCount = 0;
    for (int i = 0; i < ProductIdCount && !result; ++i) {
        const int productId = static_cast<int>(productIdBase_) + i;
        // A block that would run past the largest 16-bit ID ends there.
        if (productId > std::numeric_limits<std::uint16_t>::max()) break;

        storeStatus(driver_.FT_Reload(ft::VENDOR_ID, static_cast<std::uint16_t>(productId)));
        if (FtStatus != 0) continue;
        storeStatus(driver_.FT_Rescan());
        if (FtStatus != 0) continue;

        std::uint32_t count = 0;
        storeStatus(driver_.FT_ListDevicesCount(count));
        if (FtStatus != 0 || count == 0) continue;

        const auto maxCount = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
        DeviceCount = static_cast<std::int32_t>(count > maxCount ? maxCount : count);
        std::string description;
        storeStatus(ListDescription(driver_, 0, description));
        if (FtStatus == 0) result = true;
    }
    // Every slot must be opened again after a reload.
    PortOpen.fill(false);
    return result;
}
