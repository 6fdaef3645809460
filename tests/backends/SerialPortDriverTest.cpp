#include "support/PtyLineSettings.h"
#include "support/PtyRig.h"
#include "support/TempFolder.h"

#include "link/backends/qt/SerialPortDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// The serial driver configured for one pseudo-terminal, with the far end in the test's hands.
class SerialPortDriverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()); }

    FT_HANDLE open() {
        std::uint32_t count = 0;
        EXPECT_EQ(driver.FT_ListDevicesCount(count), ft::OK);
        FT_HANDLE handle = nullptr;
        EXPECT_EQ(driver.FT_Open(0, handle), ft::OK);
        EXPECT_NE(handle, nullptr);
        return handle;
    }

    // Queries the queue until `count` bytes wait there or a second has passed.
    std::uint32_t waitForQueue(FT_HANDLE handle, std::uint32_t count) {
        std::uint32_t waiting = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < deadline) {
            EXPECT_EQ(driver.FT_GetQueueStatus(handle, waiting), ft::OK);
            if (waiting >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return waiting;
    }

    PtyPair pty;
    SerialPortDriver driver{pty.slavePath(), ""};
};

TEST_F(SerialPortDriverTest, ConfiguredPortIsTheOnlyDeviceNamedByItsPath) {
    std::uint32_t count = 0;
    ASSERT_EQ(driver.FT_ListDevicesCount(count), ft::OK);
    EXPECT_EQ(count, 1u);
    char description[256];
    std::fill(std::begin(description), std::end(description), 'x');
    ASSERT_EQ(driver.FT_ListDevicesByIndex(0, description), ft::OK);
    EXPECT_EQ(std::string(description), pty.slavePath());
    EXPECT_EQ(driver.FT_ListDevicesByIndex(1, description), ft::DEVICE_NOT_FOUND);

    SerialPortDriver named(pty.slavePath(), "CALDRIX VTRX Bench");
    ASSERT_EQ(named.FT_ListDevicesByIndex(0, description), ft::OK);
    EXPECT_STREQ(description, "CALDRIX VTRX Bench");
}

TEST_F(SerialPortDriverTest, LongDescriptionIsCutToTheBuffer) {
    SerialPortDriver named(pty.slavePath(), std::string(400, 'D'));
    char description[256] = {};
    ASSERT_EQ(named.FT_ListDevicesByIndex(0, description), ft::OK);
    EXPECT_EQ(std::string(description), std::string(255, 'D'));
}

TEST_F(SerialPortDriverTest, ConfiguresTheLineAsTheCradleNeeds) {
    FT_HANDLE h = open();
    ASSERT_EQ(driver.FT_SetBaudRate(h, 14400), ft::OK);
    ASSERT_EQ(driver.FT_SetDataCharacteristics(h, 8, 0, 0), ft::OK);
    ASSERT_EQ(driver.FT_SetFlowControl(h, 0, 0, 0), ft::OK);

    PtyLineSettings line;
    ASSERT_TRUE(ReadPtyLineSettings(pty.master(), line));
    EXPECT_EQ(line.speed, 14400u);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_FALSE(line.parity);
    EXPECT_FALSE(line.twoStopBits);
    EXPECT_FALSE(line.hardwareFlow);
    EXPECT_FALSE(line.softwareFlow);
}

TEST_F(SerialPortDriverTest, RejectsSettingsItCannotMake) {
    FT_HANDLE h = open();
    struct Case {
        std::uint8_t bits, stop, parity;
        FT_STATUS expected;
    };
    for (const Case& c : {Case{9, 0, 0, ft::INVALID_PARAMETER}, Case{4, 0, 0, ft::INVALID_PARAMETER},
                          Case{8, 1, 0, ft::INVALID_PARAMETER}, Case{8, 0, 5, ft::INVALID_PARAMETER},
                          Case{8, 0, 0, ft::OK}}) {
        EXPECT_EQ(driver.FT_SetDataCharacteristics(h, c.bits, c.stop, c.parity), c.expected)
            << int(c.bits) << " " << int(c.stop) << " " << int(c.parity);
    }
    EXPECT_EQ(driver.FT_SetFlowControl(h, 0x0200, 0, 0), ft::NOT_SUPPORTED);
    EXPECT_EQ(driver.FT_SetFlowControl(h, 0x0300, 0, 0), ft::INVALID_PARAMETER);
    EXPECT_EQ(driver.FT_SetBaudRate(h, 0), ft::INVALID_PARAMETER);
}

TEST_F(SerialPortDriverTest, PortWithoutModemLinesTakesDtrRtsAndReadsLinesClear) {
    FT_HANDLE h = open();
    EXPECT_EQ(driver.FT_SetDtr(h), ft::OK);
    EXPECT_EQ(driver.FT_SetRts(h), ft::OK);
    EXPECT_EQ(driver.FT_ClrDtr(h), ft::OK);
    EXPECT_EQ(driver.FT_ClrRts(h), ft::OK);
    std::uint32_t modem = 0xFFFF;
    ASSERT_EQ(driver.FT_GetModemStatus(h, modem), ft::OK);
    EXPECT_EQ(modem, 0u);
}

TEST_F(SerialPortDriverTest, QueueCountsArrivedBytesWithoutAnEventLoop) {
    FT_HANDLE h = open();
    std::uint32_t waiting = 99;
    ASSERT_EQ(driver.FT_GetQueueStatus(h, waiting), ft::OK);
    EXPECT_EQ(waiting, 0u);

    ASSERT_TRUE(pty.send({0x48, 0x56, 0x01, 0x02, 0x03}));
    EXPECT_EQ(waitForQueue(h, 5), 5u);

    std::uint8_t buffer[8] = {};
    std::uint32_t read = 0;
    ASSERT_EQ(driver.FT_Read(h, buffer, 3, read), ft::OK);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 3), (std::vector<std::uint8_t>{0x48, 0x56, 0x01}));
    ASSERT_EQ(driver.FT_GetQueueStatus(h, waiting), ft::OK);
    EXPECT_EQ(waiting, 2u);

    // A read asks for more than waits: it takes what is there and does not block.
    ASSERT_EQ(driver.FT_Read(h, buffer, 8, read), ft::OK);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(buffer[0], 0x02);
    ASSERT_EQ(driver.FT_Read(h, buffer, 8, read), ft::OK);
    EXPECT_EQ(read, 0u);
}

TEST_F(SerialPortDriverTest, PurgeEmptiesTheReceiveQueue) {
    FT_HANDLE h = open();
    ASSERT_TRUE(pty.send(std::vector<std::uint8_t>(40, 0x55)));
    ASSERT_EQ(waitForQueue(h, 40), 40u);
    ASSERT_TRUE(pty.send(std::vector<std::uint8_t>(10, 0xAA)));  // not yet fetched by the port
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    ASSERT_EQ(driver.FT_Purge(h, ft::PURGE_RX), ft::OK);
    std::uint32_t waiting = 99;
    ASSERT_EQ(driver.FT_GetQueueStatus(h, waiting), ft::OK);
    EXPECT_EQ(waiting, 0u);

    ASSERT_TRUE(pty.send({0x01}));
    EXPECT_EQ(waitForQueue(h, 1), 1u);
}

TEST_F(SerialPortDriverTest, WrittenBytesLeaveAtOnce) {
    FT_HANDLE h = open();
    const std::vector<std::uint8_t> frame = {0xFF, 0x21, 0x52, 0x07, 0x00, 0x00, 0x22, 0x01};
    std::uint32_t written = 0;
    ASSERT_EQ(driver.FT_Write(h, frame.data(), static_cast<std::uint32_t>(frame.size()), written),
              ft::OK);
    EXPECT_EQ(written, frame.size());
    // Nobody runs an event loop: the bytes must already be on their way.
    EXPECT_EQ(pty.receive(frame.size(), 1.0), frame);

    const std::vector<std::uint8_t> block(300, 0x5A);
    ASSERT_EQ(driver.FT_Write(h, block.data(), static_cast<std::uint32_t>(block.size()), written),
              ft::OK);
    EXPECT_EQ(written, block.size());
    EXPECT_EQ(pty.receive(block.size(), 1.0), block);
}

TEST_F(SerialPortDriverTest, UnpluggedDeviceFailsQueueAndWrite) {
    FT_HANDLE h = open();
    pty.closeMaster();
    std::uint32_t waiting = 0;
    EXPECT_NE(driver.FT_GetQueueStatus(h, waiting), ft::OK);
    const std::uint8_t byte = 0xFF;
    std::uint32_t written = 0;
    EXPECT_NE(driver.FT_Write(h, &byte, 1, written), ft::OK);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(driver.FT_Close(h), ft::OK);
}

// A second program on the same device is refused and told the device is in use, whatever name
// it reaches the device by: the lock is on the device, not on its name.
TEST_F(SerialPortDriverTest, PortHeldElsewhereIsRefusedAsInUseUnderAnyName) {
    TempFolder folder;
    const std::filesystem::path link = folder.path() / "cradle";
    std::filesystem::create_symlink(pty.slavePath(), link);
    for (const std::string& name : {pty.slavePath(), link.string()}) {
        SCOPED_TRACE(name);
        FT_HANDLE h = open();
        SerialPortDriver other(name);
        FT_HANDLE second = nullptr;
        EXPECT_EQ(other.FT_Open(0, second), ft::DEVICE_NOT_OPENED);
        EXPECT_EQ(second, nullptr);
        const OpenRefusal refusal = other.LastOpenRefusal();
        EXPECT_EQ(refusal.reason, OpenRefusal::Reason::InUse);
        EXPECT_EQ(refusal.device, name);

        // Free again once closed; the other program's own open is its alone then.
        ASSERT_EQ(driver.FT_Close(h), ft::OK);
        EXPECT_EQ(other.FT_Open(0, second), ft::OK);
        EXPECT_EQ(other.LastOpenRefusal().reason, OpenRefusal::Reason::None);
        FT_HANDLE third = nullptr;
        EXPECT_EQ(driver.FT_Open(0, third), ft::DEVICE_NOT_OPENED);
        EXPECT_EQ(driver.LastOpenRefusal().reason, OpenRefusal::Reason::InUse);
        ASSERT_EQ(other.FT_Close(second), ft::OK);
    }
}

TEST_F(SerialPortDriverTest, AMissingPortFailsTheOpenNamingThePort) {
    SerialPortDriver missing("/dev/tracer-no-such-port");
    FT_HANDLE none = nullptr;
    EXPECT_EQ(missing.FT_Open(0, none), ft::DEVICE_NOT_OPENED);
    EXPECT_EQ(missing.LastOpenRefusal().reason, OpenRefusal::Reason::PortMissing);
    EXPECT_EQ(missing.LastOpenRefusal().device, "/dev/tracer-no-such-port");
    EXPECT_EQ(missing.FT_Open(1, none), ft::DEVICE_NOT_FOUND);
    EXPECT_EQ(missing.FT_Open(-1, none), ft::DEVICE_NOT_FOUND);
}

// A pseudo-terminal has no low-latency flag: the latency timer is not supported there, and the
// port works on. The write time-out is the port's own; product IDs mean nothing to it.
TEST_F(SerialPortDriverTest, APortWithoutTheLowLatencyFlagSaysNotSupported) {
    FT_HANDLE h = open();
    EXPECT_EQ(driver.FT_SetLatencyTimer(h, 2), ft::NOT_SUPPORTED);
    EXPECT_EQ(driver.FT_SetTimeouts(h, 1000, 2000), ft::OK);
    EXPECT_EQ(driver.FT_SetVIDPID(ft::VENDOR_ID, 0x6002), ft::NOT_SUPPORTED);
    EXPECT_EQ(driver.FT_SetLatencyTimer(nullptr, 2), ft::INVALID_HANDLE);
    std::uint32_t modem = 0;
    EXPECT_EQ(driver.FT_GetModemStatus(h, modem), ft::OK);
}

TEST_F(SerialPortDriverTest, UnknownHandlesAreRefused) {
    FT_HANDLE h = open();
    ASSERT_EQ(driver.FT_Close(h), ft::OK);
    std::uint32_t value = 0;
    std::uint8_t byte = 0;
    EXPECT_EQ(driver.FT_Close(h), ft::INVALID_HANDLE);
    EXPECT_EQ(driver.FT_SetBaudRate(h, 14400), ft::INVALID_HANDLE);
    EXPECT_EQ(driver.FT_SetDtr(h), ft::INVALID_HANDLE);
    EXPECT_EQ(driver.FT_GetModemStatus(h, value), ft::INVALID_HANDLE);
    EXPECT_EQ(driver.FT_GetQueueStatus(h, value), ft::INVALID_HANDLE);
    EXPECT_EQ(driver.FT_Purge(h, ft::PURGE_RX), ft::INVALID_HANDLE);
    EXPECT_EQ(driver.FT_Read(h, &byte, 1, value), ft::INVALID_HANDLE);
    EXPECT_EQ(driver.FT_Write(h, &byte, 1, value), ft::INVALID_HANDLE);
    EXPECT_EQ(driver.FT_Write(nullptr, &byte, 1, value), ft::INVALID_HANDLE);
}

TEST_F(SerialPortDriverTest, ReloadAndRescanListAgain) {
    EXPECT_EQ(driver.FT_Reload(ft::VENDOR_ID, 0x6001), ft::OK);
    EXPECT_EQ(driver.FT_Rescan(), ft::OK);
    ASSERT_EQ(driver.listing().size(), 1u);
    EXPECT_EQ(driver.listing()[0].location, pty.slavePath());
}

TEST(SerialPortDriver, EnumeratedListingIsConsistent) {
    // Whatever cradles this machine has: the count and the entries by index agree.
    SerialPortDriver driver;
    std::uint32_t count = 99;
    ASSERT_EQ(driver.FT_ListDevicesCount(count), ft::OK);
    ASSERT_EQ(count, driver.listing().size());
    char description[256] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(driver.FT_ListDevicesByIndex(i, description), ft::OK);
        EXPECT_EQ(std::string(description), driver.listing()[i].description.substr(0, 255));
    }
    EXPECT_EQ(driver.FT_ListDevicesByIndex(count, description), ft::DEVICE_NOT_FOUND);
}

}  // namespace
