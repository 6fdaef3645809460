#include "support/HexFiles.h"
#include "firmware/UpgradeFixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const char* const kNotVerified =
    "Firmware did not verify properly.\r\nYou can try again if desired.\r\n"
    "If the battery is old, replacing it\r\nmay help stabilize communications.\r\n";
const char* const kNoReboot =
    "Tracer did not reboot properly.\r\n"
    "You can test the tracer to see if the new Revsion loaded.\r\n"
    "You can try loading again if desired.\r\nIf the battery is old, replacing it\r\n"
    "may help stabilize communications.\r\n";
const char* const kCompleted = "New Firmware Load Completed Sucessfully!";

constexpr std::size_t kImageSize = 640;  // 11 blocks at 0x8000

class VerifyReboot : public UpgradeFixture {
protected:
    void SetUp() override { chooseHandMadeFile(hexfiles::RandomImage(kImageSize, 21), 0x8000); }
};

// ---------------------------------------------------------------------------------------------
// Read-back

enum class ReadBackFault {
    None,
    ByteChanged,
    WrongChecksum,
    OneByteShort,
    NoChecksum,
    LastByteMissing,
};

struct ReadBackCase {
    const char* label;
    ReadBackFault fault;
    bool verified;
    std::size_t readFrames;
};

// Test names and failure messages show the case by its label.
void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.label; }

class ReadBack : public VerifyReboot, public ::testing::WithParamInterface<ReadBackCase> {
protected:
    // Answers the read-back with the tracer's firmware bytes, spoiled as the case asks.
    void spoilReadBack(ReadBackFault fault) {
        tracer.overrideCommand('R', [this, fault](const std::vector<std::uint8_t>& frame, double) {
            const std::size_t address = frame[4] + 256u * frame[5];
            const std::size_t length = frame[6] + 256u * frame[7];
            std::vector<std::uint8_t> bytes = tracerFirmware(static_cast<std::uint16_t>(address), length);
            unsigned sum = 0;
            for (auto b : bytes) sum += b;
            bytes.push_back(static_cast<std::uint8_t>(sum & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>((sum >> 8) & 0xFF));
            if (fault == ReadBackFault::WrongChecksum) bytes[bytes.size() - 2] ^= 0x01;
            if (fault == ReadBackFault::OneByteShort) bytes.erase(bytes.begin());
            if (fault == ReadBackFault::NoChecksum) bytes.resize(bytes.size() - 2);
            if (fault == ReadBackFault::LastByteMissing) bytes.resize(bytes.size() - 3);
            return std::optional<SimAnswer>(SimAnswer{bytes});
        });
    }
};

TEST_P(ReadBack, ComparesTheBytesThatArrived) {
    const ReadBackCase& c = GetParam();
    if (c.fault == ReadBackFault::LastByteMissing) {
        // The missing byte is 0x00, like the receive buffer beyond the bytes that arrived.
        std::vector<std::uint8_t> image = hexfiles::RandomImage(kImageSize, 21);
        image.back() = 0x00;
        chooseHandMadeFile(image, 0x8000);
    }
    if (c.fault == ReadBackFault::ByteChanged) {
        tracer.corruptReadBack(100);  // the checksum still fits the changed byte
    } else if (c.fault != ReadBackFault::None) {
        spoilReadBack(c.fault);
    }

    upgrade.Click();

    const auto reads = frames('R');
    ASSERT_EQ(reads.size(), c.readFrames);
    if (reads.size() == 2) {
        // The answer's 642 bytes at 14400 baud, then 1 s before the second try.
        EXPECT_GE(reads[1].time - reads[0].time, 642 * 10 / 14400.0 + 1.0);
    }
    EXPECT_EQ(sim.station.operatorState.FirmwareLoaded, c.verified);
    EXPECT_EQ(statusWasShown(kNotVerified), !c.verified);
    if (!c.verified) {
        EXPECT_TRUE(frames('Z').empty());
        EXPECT_TRUE(sim.panel.messages.empty());
        expectLoadFailedState();
    } else {
        EXPECT_TRUE(statusWasShown(kCompleted));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReadBack,
    ::testing::Values(ReadBackCase{"matching", ReadBackFault::None, true, 1},
                      ReadBackCase{"byte_changed", ReadBackFault::ByteChanged, false, 1},
                      // The right bytes with a wrong checksum: tried twice, and still verified.
                      ReadBackCase{"wrong_checksum", ReadBackFault::WrongChecksum, true, 2},
                      ReadBackCase{"one_byte_short", ReadBackFault::OneByteShort, false, 2},
                      // Every image byte but no checksum: enough bytes arrived, and they match.
                      ReadBackCase{"no_checksum", ReadBackFault::NoChecksum, true, 2},
                      // Every byte that arrived matches, but the last image byte is missing.
                      ReadBackCase{"last_byte_missing", ReadBackFault::LastByteMissing, false, 2}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(VerifyReboot, StatusLinesLeadToTheReboot) {
    upgrade.Click();
    EXPECT_TRUE(statusWasShown("New VANTO Firmware has been loaded. \r\nVerifying Code..."));
    EXPECT_TRUE(statusWasShown("VANTO Firmware verified OK.\r\n"));
    EXPECT_TRUE(statusWasShown("VANTO Firmware verified OK.\r\nRe-Booting Tracer"));
    // A second each before and after "Re-Booting Tracer", then 5 s to the answer: the reboot frame
    // goes out at least 2 s after the read-back, and load mode ends at least 5 s after it.
    const auto read = frames('R'), reboot = frames('Z'), loadMode = frames('Q');
    ASSERT_EQ(reboot.size(), 1u);
    ASSERT_EQ(loadMode.size(), 2u);
    EXPECT_GT(reboot[0].time - read[0].time, 2.0);
    EXPECT_GT(loadMode[1].time - reboot[0].time, 5.0);
}

TEST_F(VerifyReboot, NextLoadSendsItsOwnBlockCount) {
    // A reboot left unacknowledged keeps the count of its blocks...
    tracer.leaveRebootUnanswered(2);
    upgrade.Click();
    ASSERT_EQ(sim.station.operatorState.BlocksLoaded, 11);
    ASSERT_TRUE(sim.panel.isEnabled(Button::UpgradeFirmware));

    // ...until the next load starts counting from 0 again.
    sim.cradle.clearRecord();
    upgrade.Click();
    const auto reboots = frames('Z');
    ASSERT_EQ(reboots.size(), 1u);
    EXPECT_EQ(reboots[0].bytes, Bytes({0x55, 0x21, 0x5A, 0x0A, 'N', 'E', 'W', 'F', 'W', 11, 0}));
    EXPECT_TRUE(sim.station.operatorState.FirmwareLoaded);
}

// ---------------------------------------------------------------------------------------------
// Reboot

struct RebootCase {
    const char* label;
    int unanswered;  // reboot frames the tracer ignores
    bool extraByte;  // "RESET" followed by one more byte
    bool acknowledged;
    std::size_t rebootFrames;
};

// Test names and failure messages show the case by its label.
void PrintTo(const RebootCase& c, std::ostream* os) { *os << c.label; }

class Reboot : public VerifyReboot, public ::testing::WithParamInterface<RebootCase> {};

TEST_P(Reboot, NeedsExactlyReset) {
    const RebootCase& c = GetParam();
    tracer.leaveRebootUnanswered(c.unanswered);
    tracer.answerRebootWithExtraByte(c.extraByte);

    upgrade.Click();

    const auto reboots = frames('Z');
    ASSERT_EQ(reboots.size(), c.rebootFrames);
    for (const auto& r : reboots) {
        EXPECT_EQ(r.bytes, Bytes({0x55, 0x21, 0x5A, 0x0A, 'N', 'E', 'W', 'F', 'W', 11, 0}));
    }
    if (reboots.size() == 2) {
        // 5 s wait, the read (the echo is in the queue, so it does not wait for its time-out),
        // 2 s before the second try and its lone 0xFF.
        const double waits = 5.0 + 2.0 + 0.02;
        EXPECT_GE(reboots[1].time - reboots[0].time, waits);
        EXPECT_LT(reboots[1].time - reboots[0].time, waits + 1.0);
    }
    ASSERT_EQ(sim.panel.messages.size(), 1u);
    EXPECT_EQ(sim.panel.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(sim.station.operatorState.FirmwareLoaded, c.acknowledged);
    if (c.acknowledged) {
        EXPECT_EQ(sim.panel.messages[0].title, "New Firmware Load Completed");
        EXPECT_TRUE(statusWasShown(kCompleted));
        EXPECT_EQ(sim.station.operatorState.BlocksLoaded, 0);
        EXPECT_EQ(frames('Q').size(), 2u);  // load mode left after the reboot
        EXPECT_FALSE(sim.panel.isEnabled(Button::UpgradeFirmware));
    } else {
        EXPECT_EQ(sim.panel.messages[0].text,
                  "New Firmware Re-boot Command was not acknowledged.  Firmware Load may have failed.");
        EXPECT_EQ(sim.panel.messages[0].title, "New Firmware Load Error");
        EXPECT_TRUE(statusWasShown(kNoReboot));
        EXPECT_EQ(sim.station.operatorState.BlocksLoaded, 11);
        EXPECT_EQ(frames('Q').size(), 1u);
        expectLoadFailedState();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Reboot,
    ::testing::Values(RebootCase{"first_try", 0, false, true, 1},
                      RebootCase{"second_try", 1, false, true, 2},
                      RebootCase{"never", 2, false, false, 2},
                      RebootCase{"sixth_byte", 0, true, false, 2}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
