#include "link/backends/UsbHardwareId.h"

#include <cctype>

namespace {

// The four hexadecimal digits after `key` ("VID_", "PID_") at the start of a part of the ID.
bool FindId(const std::string& text, const char* key, std::uint16_t& id) {
    std::string upper;
    for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string wanted(key);
    for (std::size_t at = upper.find(wanted); at != std::string::npos;
         at = upper.find(wanted, at + 1)) {
        // Only where a part starts: after a separator, or at the very start.
        if (at > 0 && upper[at - 1] != '\\' && upper[at - 1] != '&' && upper[at - 1] != '+') {
            continue;
        }
        const std::size_t digits = at + wanted.size();
        if (digits + 4 > upper.size()) continue;
        unsigned value = 0;
        bool hex = true;
        for (std::size_t i = digits; i < digits + 4 && hex; ++i) {
            const char c = upper[i];
            if (c >= '0' && c <= '9') {
                value = value * 16 + static_cast<unsigned>(c - '0');
            } else if (c >= 'A' && c <= 'F') {
                value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
            } else {
                hex = false;
            }
        }
        if (!hex) continue;
        if (digits + 4 < upper.size() && std::isxdigit(static_cast<unsigned char>(upper[digits + 4]))) {
            continue;
        }
        id = static_cast<std::uint16_t>(value);
        return true;
    }
    return false;
}

}  // namespace

bool ParseUsbHardwareId(const std::string& hardwareId, UsbIds& ids) {
    UsbIds found;
    if (!FindId(hardwareId, "VID_", found.vendorId)) return false;
    if (!FindId(hardwareId, "PID_", found.productId)) return false;
    ids = found;
    return true;
}
