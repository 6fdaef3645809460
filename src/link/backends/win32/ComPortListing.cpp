#include "link/backends/win32/ComPortListing.h"

#include "platform/win32/WideText.h"

#include <windows.h>
#include <setupapi.h>

#include <vector>

namespace {

// The device setup class of serial and parallel ports.
const GUID kPortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// The device property that holds the text the device itself reports on its bus (for a USB device,
// its product string), and the property type of a string.
const DEVPROPKEY kBusReportedDescription = {
    {0x540b947e, 0x8b40, 0x45bc, {0xa8, 0xa2, 0x6a, 0x0b, 0x89, 0x4c, 0xbd, 0xa2}}, 4};
constexpr DEVPROPTYPE kStringProperty = 0x00000012;

// The device list of the present ports, released with the object.
class PortDevices {
public:
    PortDevices() : set_(::SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT)) {}
    ~PortDevices() {
        if (set_ != INVALID_HANDLE_VALUE) ::SetupDiDestroyDeviceInfoList(set_);
    }
    PortDevices(const PortDevices&) = delete;
    PortDevices& operator=(const PortDevices&) = delete;

    HDEVINFO get() const { return set_; }
    bool ok() const { return set_ != INVALID_HANDLE_VALUE; }

private:
    HDEVINFO set_;
};

// A registry property of the device as wide text: one string, or several separated by NULs.
std::wstring RegistryProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    DWORD type = 0;
    DWORD size = 0;
    ::SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, nullptr, 0, &size);
    if (size < sizeof(wchar_t) || (type != REG_SZ && type != REG_MULTI_SZ)) return std::wstring();
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
    if (!::SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type,
                                             reinterpret_cast<BYTE*>(buffer.data()), size, nullptr)) {
        return std::wstring();
    }
    std::size_t length = buffer.size();
    while (length > 0 && buffer[length - 1] == L'\0') --length;
    return std::wstring(buffer.data(), length);
}

std::wstring BusReportedText(HDEVINFO set, SP_DEVINFO_DATA& device) {
    DEVPROPTYPE type = 0;
    DWORD size = 0;
    ::SetupDiGetDevicePropertyW(set, &device, &kBusReportedDescription, &type, nullptr, 0, &size, 0);
    if (type != kStringProperty || size < sizeof(wchar_t)) return std::wstring();
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (!::SetupDiGetDevicePropertyW(set, &device, &kBusReportedDescription, &type,
                                     reinterpret_cast<BYTE*>(buffer.data()), size, nullptr, 0)) {
        return std::wstring();
    }
    return std::wstring(buffer.data());
}

// The COM name the port's driver was given ("PortName" in the device's own settings).
std::wstring PortName(HDEVINFO set, SP_DEVINFO_DATA& device) {
    HKEY key = ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) return std::wstring();
    wchar_t name[64] = {};
    DWORD size = sizeof name - sizeof(wchar_t);
    DWORD type = 0;
    const LONG status = ::RegQueryValueExW(key, L"PortName", nullptr, &type,
                                           reinterpret_cast<BYTE*>(name), &size);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return std::wstring();
    return std::wstring(name);
}

// The first of the hardware IDs (NUL-separated) that names a USB vendor and product.
bool IdsOf(const std::wstring& hardwareIds, UsbIds& ids) {
    std::size_t start = 0;
    while (start < hardwareIds.size()) {
        std::size_t end = hardwareIds.find(L'\0', start);
        if (end == std::wstring::npos) end = hardwareIds.size();
        if (ParseUsbHardwareId(Utf8FromWide(hardwareIds.substr(start, end - start)), ids)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

std::vector<UsbComPort> ListUsbComPorts() {
    std::vector<UsbComPort> ports;
    PortDevices devices;
    if (!devices.ok()) return ports;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; ::SetupDiEnumDeviceInfo(devices.get(), index, &device); ++index) {
        UsbComPort port;
        if (!IdsOf(RegistryProperty(devices.get(), device, SPDRP_HARDWAREID), port.ids)) continue;
        port.name = Utf8FromWide(PortName(devices.get(), device));
        // Parallel ports share the setup class; only COM ports are serial.
        if (port.name.compare(0, 3, "COM") != 0) continue;
        std::wstring text = BusReportedText(devices.get(), device);
        if (text.empty()) text = RegistryProperty(devices.get(), device, SPDRP_DEVICEDESC);
        port.description = Utf8FromWide(text);
        ports.push_back(std::move(port));
    }
    return ports;
}
