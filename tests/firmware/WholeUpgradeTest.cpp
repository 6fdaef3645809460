#include "support/HexFiles.h"
#include "firmware/UpgradeFixture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

namespace {

enum class Tool { Objcopy, SrecCat };

struct WholeCase {
    const char* label;
    Tool tool;
    const char* lineEnd;  // the file's line ends rewritten to these; nullptr: as the tool wrote them
    std::uint32_t fileAddress;
    std::size_t size;
    std::uint16_t tracerAddress;  // where the first block goes
    int blocks;
    const char* lastLine;         // the last progress line
};

// Test names and failure messages show the case by its label.
void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.label; }

class WholeUpgrade : public UpgradeFixture, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(WholeUpgrade, UploadsVerifiesRebootsAndStartsATest) {
    const WholeCase& c = GetParam();
    const char* program = c.tool == Tool::Objcopy ? "objcopy" : "srec_cat";
    if (!hexfiles::ToolAvailable(program)) GTEST_SKIP() << program << " not available";
    const auto image = hexfiles::RandomImage(c.size, 42);
    const auto file = c.tool == Tool::Objcopy
                          ? hexfiles::WithObjcopy(sim.folder, "new.hex", image, c.fileAddress)
                          : hexfiles::WithSrecCat(sim.folder, "new.hex", image, c.fileAddress);
    ASSERT_FALSE(file.empty());
    if (c.lineEnd != nullptr) {
        const std::string name = file.filename().string();
        sim.folder.write(name, hexfiles::WithLineEnds(sim.folder.read(name), c.lineEnd));
    }
    choose(file.string());

    upgrade.Click();

    // The frames in order, each by its command letter: backup, load mode, the blocks, the
    // read-back, the reboot, load mode off; nothing else between them.
    std::string letters;
    for (const auto& w : sim.cradle.writes()) {
        if (w.bytes.size() >= 3 && w.bytes[1] == 0x21) letters += static_cast<char>(w.bytes[2]);
    }
    EXPECT_EQ(letters, "bQ" + std::string(static_cast<std::size_t>(c.blocks), 'W') + "RZQ");

    // Blocks: one frame each, 64 bytes apart, the image and then the 0xFF fill.
    const auto blocks = frames('W');
    ASSERT_EQ(static_cast<int>(blocks.size()), c.blocks);
    std::vector<std::uint8_t> sent;
    for (int k = 0; k < c.blocks; ++k) {
        const auto& b = blocks[static_cast<std::size_t>(k)].bytes;
        ASSERT_EQ(b.size(), 70u);
        EXPECT_EQ(b[3], 0x45);
        EXPECT_EQ(b[4] + 256 * b[5], (c.tracerAddress + 64 * k) & 0xFFFF) << "block " << k;
        sent.insert(sent.end(), b.begin() + 6, b.end());
    }
    std::vector<std::uint8_t> expected = image;
    expected.resize(static_cast<std::size_t>(c.blocks) * 64, 0xFF);
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(tracerFirmware(c.tracerAddress, c.size), image);

    // Each frame follows a lone 0xFF.
    const auto& writes = sim.cradle.writes();
    for (std::size_t i = 1; i < writes.size(); ++i) {
        if (writes[i].bytes.size() == 70) {
            EXPECT_EQ(writes[i - 1].bytes, Bytes({0xFF}));
        }
    }

    const auto lines = progressLines();
    ASSERT_EQ(static_cast<int>(lines.size()), c.blocks);
    EXPECT_EQ(lines.back(), c.lastLine);

    // The read-back asks for the image from its start.
    const auto reads = frames('R');
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].bytes,
              Bytes({0x55, 0x21, 0x52, 0x07, c.tracerAddress & 0xFF, c.tracerAddress >> 8,
                     static_cast<int>(c.size & 0xFF), static_cast<int>(c.size >> 8)}));

    // The reboot carries the number of blocks; load mode was entered before and left after.
    const auto reboots = frames('Z');
    ASSERT_EQ(reboots.size(), 1u);
    EXPECT_EQ(reboots[0].bytes, Bytes({0x55, 0x21, 0x5A, 0x0A, 'N', 'E', 'W', 'F', 'W',
                                       c.blocks & 0xFF, c.blocks >> 8}));
    EXPECT_EQ(tracer.lastRebootBlockCount(), c.blocks);
    const auto loadMode = frames('Q');
    ASSERT_EQ(loadMode.size(), 2u);
    EXPECT_EQ(loadMode[0].bytes, Bytes({0x55, 0x21, 0x51, 0x05, 0x00, 0x00, 0x00}));
    EXPECT_EQ(loadMode[1].bytes, Bytes({0x55, 0x21, 0x51, 0x05, 0x80, 0x00, 0x00}));
    EXPECT_LT(loadMode[0].time, blocks.front().time);
    EXPECT_GT(loadMode[1].time, reboots[0].time);

    ASSERT_EQ(sim.panel.messages.size(), 1u);
    EXPECT_EQ(sim.panel.messages[0].text,
              "New Firmware Re-boot Command Acknowledged.  Firmware Load Completed Successfully.");
    EXPECT_EQ(sim.panel.messages[0].title, "New Firmware Load Completed");
    EXPECT_EQ(sim.panel.messages[0].icon, MsgIcon::None);

    EXPECT_TRUE(statusWasShown("New Firmware Load Completed Sucessfully!"));
    EXPECT_EQ(sim.panel.textHistory[TextBox::Result].back(), "");  // the test run cleared it
    EXPECT_NE(std::find(sim.panel.textHistory[TextBox::Result].begin(),
                        sim.panel.textHistory[TextBox::Result].end(), "SUCCESS"),
              sim.panel.textHistory[TextBox::Result].end());
    EXPECT_TRUE(sim.station.operatorState.FirmwareLoaded);
    EXPECT_EQ(sim.station.operatorState.BlocksLoaded, 0);
    EXPECT_FALSE(sim.panel.isEnabled(Button::UpgradeFirmware));
    EXPECT_TRUE(sim.panel.timerEnabled());
    EXPECT_FALSE(sim.panel.busy);
    ASSERT_FALSE(sim.panel.progress.empty());
    EXPECT_EQ(sim.panel.progress.back(), std::make_pair(0L, 0L));

    runFollowUpTest();
    EXPECT_EQ(sim.panel.text(TextBox::Result), "PASS") << sim.panel.text(TextBox::Status);
    EXPECT_FALSE(sim.station.operatorState.FirmwareLoaded);
    EXPECT_EQ(sim.panel.text(TextBox::Status).find("Tracer did not test"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Images, WholeUpgrade,
    ::testing::Values(
        WholeCase{"objcopy_25600", Tool::Objcopy, nullptr, 0x8000, 25600, 0x0000, 401,
                  "Block Load OK: 25664 of 25600\t100.00 % Complete."},
        // The last block holds one firmware byte and 63 fill bytes. Lines ended by CR alone.
        WholeCase{"srec_25601_cr", Tool::SrecCat, "\r", 0x8000, 25601, 0x0000, 401,
                  "Block Load OK: 25664 of 25601\t100.00 % Complete."},
        WholeCase{"objcopy_C000_lf", Tool::Objcopy, "\n", 0xC000, 16384, 0x4000, 257,
                  "Block Load OK: 16448 of 16384\t100.00 % Complete."},
        WholeCase{"srec_1000", Tool::SrecCat, nullptr, 0x1000, 25600, 0x9000, 401,
                  "Block Load OK: 25664 of 25600\t100.00 % Complete."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UpgradeFixture, ProgressPercentRoundsHalfToEven) {
    chooseHandMadeFile(hexfiles::RandomImage(25600, 5), 0x8000);
    upgrade.Click();
    const auto lines = progressLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Block Load OK: 64 of 25600\t0.00 % Complete.");   // 0.25
    EXPECT_EQ(lines[1], "Block Load OK: 128 of 25600\t0.00 % Complete.");  // 0.5 to even
    EXPECT_EQ(lines[2], "Block Load OK: 192 of 25600\t1.00 % Complete.");  // 0.75
    EXPECT_EQ(lines[3], "Block Load OK: 256 of 25600\t1.00 % Complete.");
    EXPECT_EQ(lines[383], "Block Load OK: 24576 of 25600\t96.00 % Complete.");
}

TEST_F(UpgradeFixture, ProtocolWaitsSeparateTheFrames) {
    chooseHandMadeFile(hexfiles::RandomImage(640, 8), 0x8000);
    upgrade.Click();
    runFollowUpTest();

    const auto loadMode = frames('Q'), blocks = frames('W'), readBack = frames('R'),
               reboot = frames('Z');
    ASSERT_EQ(loadMode.size(), 2u);
    ASSERT_FALSE(blocks.empty());
    ASSERT_EQ(readBack.size(), 1u);
    ASSERT_EQ(reboot.size(), 1u);
    // The follow-up test's first frame: the header read with the plain lead.
    double testStart = -1;
    for (const auto& w : sim.cradle.writes()) {
        if (w.time > loadMode[1].time && w.bytes.size() == 8 && w.bytes[0] == 0xFF &&
            w.bytes[2] == 'R') {
            testStart = w.time;
            break;
        }
    }
    ASSERT_GE(testStart, 0.0);

    // Each gap is the waits between the two frames plus the exchange of the first one: its
    // answer on the wire at 14400 baud (ten bits a byte) and the 0.25 s of quiet that ends it.
    auto exchange = [](int answerBytes) { return answerBytes * 10 / 14400.0 + 0.25; };
    struct Gap {
        const char* between;
        double from, to;
        double least;
    };
    const Gap gaps[] = {
        // 0.5 s after "Importing and Parsing...", 1.0 s after "File Imported...", the lone 0xFF.
        {"load mode, first block", loadMode[0].time, blocks.front().time,
         exchange(2) + 0.5 + 1.0 + 0.02},
        // 1.0 s after "... verified OK.", 1.0 s after "Re-Booting Tracer", the lone 0xFF.
        {"read-back, reboot", readBack[0].time, reboot[0].time, exchange(642) + 1.0 + 1.0 + 0.02},
        // 5.0 s before the answer is read, the lone 0xFF before the load-mode frame.
        {"reboot, load mode off", reboot[0].time, loadMode[1].time, exchange(5) + 5.0 + 0.02},
        // 0.5 s before the test starts, then its first tick 1.05 s later.
        {"load mode off, test", loadMode[1].time, testStart, exchange(2) + 0.5 + 1.05},
    };
    for (const Gap& g : gaps) {
        EXPECT_GE(g.to - g.from, g.least) << g.between;
        EXPECT_LT(g.to - g.from, g.least + 0.5) << g.between;
    }
}

}  // namespace
