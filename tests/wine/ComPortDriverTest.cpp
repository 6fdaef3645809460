// The Windows serial driver on a COM port that Wine maps to a pseudo-terminal of this machine:
// the driver runs in a probe program under Wine, the far end of the cable is in the test's hands.
#include "support/PtyLineSettings.h"
#include "support/PtyRig.h"
#include "wine/WineProgram.h"

#include "link/FtdiDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The first start of a Wine session takes a while.
constexpr double kStartSeconds = 60.0;
constexpr double kAnswerSeconds = 10.0;

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char digits[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += digits;
    }
    return text;
}

// The probe program with the driver for one port.
class Probe {
public:
    explicit Probe(const std::vector<std::string>& args)
        : program_(WindowsProgram("tests/comport-probe.exe"), args) {}

    // The answer to one call: its status, then its results.
    std::vector<std::string> call(const std::string& line, double seconds = kAnswerSeconds) {
        if (!program_.send(line)) return {"no probe"};
        const std::optional<std::string> answer = program_.readLine(seconds);
        if (!answer) return {"no answer to " + line};
        std::istringstream in(*answer);
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        return words;
    }
    // The status of one call.
    FT_STATUS status(const std::string& line) {
        const std::vector<std::string> words = call(line);
        return words.empty() ? 0xFFFFu : static_cast<FT_STATUS>(std::stoul("0" + words[0]));
    }

private:
    WineProgram program_;
};

// One pseudo-terminal mapped to a COM name, and the probe for that name.
class ComPortDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(com.ok());
        // The first call waits for Wine to start.
        const std::vector<std::string> count = probe.call("count", kStartSeconds);
        ASSERT_EQ(count, (std::vector<std::string>{"0", "1"}));
    }

    // Opens the listed port; the answer is the handle's number for the later calls.
    std::string open() {
        const std::vector<std::string> answer = probe.call("open 0");
        EXPECT_EQ(answer.size(), 2u);
        EXPECT_EQ(answer.empty() ? "" : answer[0], "0");
        return answer.size() == 2 ? answer[1] : "0";
    }

    // Asks for the queue until `count` bytes wait there or a few seconds have passed.
    std::string waitForQueue(const std::string& h, unsigned count) {
        std::vector<std::string> answer;
        for (int i = 0; i < 200; ++i) {
            answer = probe.call("queue " + h);
            if (answer.size() == 2 && answer[0] == "0" && std::stoul(answer[1]) >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return answer.size() == 2 ? answer[1] : "?";
    }

    PtyPair pty;
    WineComPort com{pty.slavePath()};
    Probe probe{{com.name()}};
};

TEST_F(ComPortDriverTest, ConfiguredPortIsTheOnlyDeviceNamedByItsNameOrDescription) {
    EXPECT_EQ(probe.call("describe 0"), (std::vector<std::string>{"0", com.name()}));
    EXPECT_EQ(probe.status("describe 1"), ft::DEVICE_NOT_FOUND);

    Probe bench({com.name(), "VANTO Bench"});
    EXPECT_EQ(bench.call("describe 0", kStartSeconds), (std::vector<std::string>{"0", "VANTO", "Bench"}));
    // The name (above COM9) opens the port.
    const std::vector<std::string> opened = bench.call("open 0");
    ASSERT_EQ(opened, (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(bench.call("write 0 FF21"), (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(pty.receive(2, 5.0), (std::vector<std::uint8_t>{0xFF, 0x21}));
}

TEST_F(ComPortDriverTest, LineSettingsReachThePort) {
    const std::string h = open();
    struct Case {
        std::string frame, flow;
        PtyLineSettings expected;
    };
    // What a pseudo-terminal keeps: a standard speed (Wine gives it no other), the stop bits
    // and the flow control; it is always 8 data bits without parity.
    const Case cases[] = {
        {"8 0 0", "0 0 0", {9600, 8, false, false, false, false}},
        {"8 2 0", "256 0 0", {9600, 8, false, true, true, false}},
        {"8 0 0", "1024 17 19", {9600, 8, false, false, false, true}},
        {"8 0 0", "0 0 0", {9600, 8, false, false, false, false}},
    };
    EXPECT_EQ(probe.status("baud " + h + " 9600"), ft::OK);
    for (const Case& c : cases) {
        ASSERT_EQ(probe.status("frame " + h + " " + c.frame), ft::OK) << c.frame;
        ASSERT_EQ(probe.status("flow " + h + " " + c.flow), ft::OK) << c.flow;
        PtyLineSettings line;
        ASSERT_TRUE(ReadPtyLineSettings(pty.master(), line));
        EXPECT_EQ(line.speed, c.expected.speed) << c.frame << " / " << c.flow;
        EXPECT_EQ(line.dataBits, c.expected.dataBits) << c.frame;
        EXPECT_EQ(line.parity, c.expected.parity) << c.frame;
        EXPECT_EQ(line.twoStopBits, c.expected.twoStopBits) << c.frame;
        EXPECT_EQ(line.hardwareFlow, c.expected.hardwareFlow) << c.flow;
        EXPECT_EQ(line.softwareFlow, c.expected.softwareFlow) << c.flow;
    }
    // The cradle's rate, which has no standard code, is taken.
    EXPECT_EQ(probe.status("baud " + h + " 14400"), ft::OK);
}

TEST_F(ComPortDriverTest, RejectsSettingsItCannotMake) {
    const std::string h = open();
    const std::pair<std::string, FT_STATUS> cases[] = {
        {"frame " + h + " 9 0 0", ft::INVALID_PARAMETER}, {"frame " + h + " 4 0 0", ft::INVALID_PARAMETER},
        {"frame " + h + " 8 1 0", ft::INVALID_PARAMETER}, {"frame " + h + " 8 0 5", ft::INVALID_PARAMETER},
        {"flow " + h + " 512 0 0", ft::NOT_SUPPORTED},    {"flow " + h + " 768 0 0", ft::INVALID_PARAMETER},
        {"baud " + h + " 0", ft::INVALID_PARAMETER},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(probe.status(line), expected) << line;
}

TEST_F(ComPortDriverTest, PortWithoutModemLinesTakesDtrRtsAndReadsLinesClear) {
    const std::string h = open();
    for (const char* line : {"dtr", "rts"}) {
        EXPECT_EQ(probe.status(std::string(line) + " " + h + " 1"), ft::OK) << line;
        EXPECT_EQ(probe.status(std::string(line) + " " + h + " 0"), ft::OK) << line;
    }
    EXPECT_EQ(probe.call("modem " + h), (std::vector<std::string>{"0", "0"}));
}

TEST_F(ComPortDriverTest, QueueReadAndPurgeNeverWait) {
    const std::string h = open();
    EXPECT_EQ(probe.call("queue " + h), (std::vector<std::string>{"0", "0"}));
    ASSERT_TRUE(pty.send({0x48, 0x56, 0x01, 0x02, 0x03}));
    EXPECT_EQ(waitForQueue(h, 5), "5");

    EXPECT_EQ(probe.call("read " + h + " 3"), (std::vector<std::string>{"0", "485601"}));
    EXPECT_EQ(probe.call("queue " + h), (std::vector<std::string>{"0", "2"}));
    // A read asks for more than waits: it takes what is there and does not block.
    EXPECT_EQ(probe.call("read " + h + " 8"), (std::vector<std::string>{"0", "0203"}));
    EXPECT_EQ(probe.call("read " + h + " 8"), (std::vector<std::string>{"0", "-"}));

    ASSERT_TRUE(pty.send(std::vector<std::uint8_t>(40, 0x55)));
    EXPECT_EQ(waitForQueue(h, 40), "40");
    EXPECT_EQ(probe.status("purge " + h + " " + std::to_string(ft::PURGE_RX)), ft::OK);
    EXPECT_EQ(probe.call("queue " + h), (std::vector<std::string>{"0", "0"}));
    ASSERT_TRUE(pty.send({0x01}));
    EXPECT_EQ(waitForQueue(h, 1), "1");
}

TEST_F(ComPortDriverTest, WrittenBytesLeaveAtOnce) {
    const std::string h = open();
    const std::vector<std::uint8_t> frame = {0xFF, 0x21, 0x52, 0x07, 0x00, 0x00, 0x22, 0x01};
    EXPECT_EQ(probe.call("write " + h + " " + Hex(frame)), (std::vector<std::string>{"0", "8"}));
    EXPECT_EQ(pty.receive(frame.size(), 5.0), frame);

    const std::vector<std::uint8_t> block(300, 0x5A);
    EXPECT_EQ(probe.call("write " + h + " " + Hex(block)), (std::vector<std::string>{"0", "300"}));
    EXPECT_EQ(pty.receive(block.size(), 5.0), block);
}

TEST_F(ComPortDriverTest, UnpluggedDeviceFailsTheQueueAndTheModemLines) {
    const std::string h = open();
    pty.closeMaster();
    // The system notices the hang-up a moment later.
    FT_STATUS status = ft::OK;
    for (int i = 0; i < 100 && status == ft::OK; ++i) {
        status = probe.status("queue " + h);
        if (status == ft::OK) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(status, ft::OK);
    EXPECT_NE(probe.status("modem " + h), ft::OK);
    EXPECT_EQ(probe.status("close " + h), ft::OK);
}

TEST_F(ComPortDriverTest, UnknownHandlesAndMissingPortsAreRefused) {
    const std::string h = open();
    ASSERT_EQ(probe.status("close " + h), ft::OK);
    for (const std::string call : {"close", "baud", "dtr", "modem", "queue", "purge", "read", "write"}) {
        const std::string args = call == "close" || call == "modem" || call == "queue" ? ""
                                 : call == "write"                                      ? " FF"
                                                                                        : " 1";
        EXPECT_EQ(probe.status(call + " " + h + args), ft::INVALID_HANDLE) << call;
    }

    Probe missing({"COM19"});  // no one maps it
    EXPECT_EQ(missing.status("open 0"), ft::DEVICE_NOT_OPENED);
    EXPECT_EQ(missing.status("open 1"), ft::DEVICE_NOT_FOUND);
    EXPECT_EQ(missing.status("open -1"), ft::DEVICE_NOT_FOUND);
}

TEST(ComPortListing, EnumeratedListingIsConsistent) {
    // Whatever COM ports the system lists: the count and the entries by index agree.
    Probe probe({""});
    const std::vector<std::string> count = probe.call("count", kStartSeconds);
    ASSERT_EQ(count.size(), 2u);
    ASSERT_EQ(count[0], "0");
    const unsigned listed = static_cast<unsigned>(std::stoul(count[1]));
    for (unsigned i = 0; i < listed; ++i) EXPECT_EQ(probe.status("describe " + std::to_string(i)), ft::OK);
    EXPECT_EQ(probe.status("describe " + std::to_string(listed)), ft::DEVICE_NOT_FOUND);
}

}  // namespace
