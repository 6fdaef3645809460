#include "link/backends/UsbHardwareId.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UsbHardwareId, ReadsTheVendorAndProductOfTheIdsTheDeviceListGives) {
    struct Case {
        std::string id;
        bool found;
        std::uint16_t vendor, product;
    } cases[] = {
        {"USB\\VID_0403&PID_6001&REV_0600", true, 0x0403, 0x6001},
        {"FTDIBUS\\COMPORT&VID_0403&PID_6015", true, 0x0403, 0x6015},
        {"FTDIBUS\\VID_0403+PID_6008+A1B2C3D4\\0000", true, 0x0403, 0x6008},
        {"usb\\vid_0403&pid_600a", true, 0x0403, 0x600A},
        {"USB\\VID_10C4&PID_EA60", true, 0x10C4, 0xEA60},
        {"ACPI\\PNP0501", false, 0, 0},                        // a port on the board
        {"USB\\VID_0403", false, 0, 0},                        // no product
        {"USB\\VID_04G3&PID_6001", false, 0, 0},               // not hexadecimal
        {"USB\\VID_04031&PID_6001", false, 0, 0},              // five digits
        {"USB\\XVID_0403&PID_6001", false, 0, 0},              // not where a part starts
        {"USB\\VID_040", false, 0, 0},                         // cut short
    };
    for (const Case& c : cases) {
        UsbIds ids{0x1111, 0x2222};
        EXPECT_EQ(ParseUsbHardwareId(c.id, ids), c.found) << c.id;
        if (c.found) {
            EXPECT_EQ(ids.vendorId, c.vendor) << c.id;
            EXPECT_EQ(ids.productId, c.product) << c.id;
        } else {
            // Nothing half-read is handed on.
            EXPECT_EQ(ids.vendorId, 0x1111) << c.id;
            EXPECT_EQ(ids.productId, 0x2222) << c.id;
        }
    }
}

}  // namespace
