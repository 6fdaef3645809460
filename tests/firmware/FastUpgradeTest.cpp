#include "firmware/UpgradeFixture.h"
#include "support/HexFiles.h"
#include "support/Occurrences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t kImageSize = 25600;
constexpr int kBlocks = 401;
// A block needs 0.11 s on the simulated line (the lone 0xFF and its 0.02 s pause, 70 bytes at
// 1440 a second, the tracer's 0.04 s, two bytes back), and the cradle's USB chip holds the
// acknowledgement up to one period of its latency timer (16 ms). A standard read ends only after
// 0.28 s of quiet line, so its blocks are at least 0.4 s apart.
constexpr double kFastBlockGap = 0.115 + 0.016;
constexpr double kStandardBlockGap = 0.4;

class FastUpgrade : public UpgradeFixture {
protected:
    FastUpgrade() {
        sim.station.transactions.setPacing(Pacing::Fast);
        chooseHandMadeFile(image, 0x8000);
    }

    int fallbackEntries() const {
        return Occurrences(sim.folder.read("ErrLog.txt"), "Fast pacing");
    }

    // The data bytes of the block frames, concatenated.
    std::vector<std::uint8_t> blockData(const std::vector<SimCradle::WireWrite>& blocks) const {
        std::vector<std::uint8_t> sent;
        for (const auto& b : blocks) sent.insert(sent.end(), b.bytes.begin() + 6, b.bytes.end());
        return sent;
    }

    std::vector<std::uint8_t> imageWithFill() const {
        std::vector<std::uint8_t> expected = image;
        expected.resize(static_cast<std::size_t>(kBlocks) * 64, 0xFF);
        return expected;
    }

    const std::vector<std::uint8_t> image = hexfiles::RandomImage(kImageSize, 18);
};

TEST_F(FastUpgrade, UploadsByteForByteAtTheSpeedOfTheLine) {
    upgrade.Click();

    EXPECT_TRUE(sim.station.operatorState.FirmwareLoaded) << sim.panel.text(TextBox::Status);
    const auto blocks = frames('W');
    ASSERT_EQ(static_cast<int>(blocks.size()), kBlocks);
    EXPECT_EQ(blockData(blocks), imageWithFill());
    EXPECT_EQ(tracerFirmware(0x0000, kImageSize), image);
    EXPECT_EQ(frames('R').size(), 1u);
    EXPECT_EQ(frames('Z').size(), 1u);
    EXPECT_EQ(fallbackEntries(), 0);
    for (std::size_t k = 1; k < blocks.size(); ++k) {
        ASSERT_LT(blocks[k].time - blocks[k - 1].time, kFastBlockGap) << "block " << k;
    }
}

TEST_F(FastUpgrade, AFailedBlockFallsBackToStandardAndTheLoadStillCompletes) {
    constexpr std::size_t kFailing = 10;
    tracer.leaveBlockUnacknowledged(static_cast<int>(kFailing), 1);

    upgrade.Click();

    EXPECT_TRUE(sim.station.operatorState.FirmwareLoaded) << sim.panel.text(TextBox::Status);
    EXPECT_EQ(tracerFirmware(0x0000, kImageSize), image);
    EXPECT_EQ(fallbackEntries(), 1) << sim.folder.read("ErrLog.txt");

    // The failed block went once more after 1.5 s, as in standard pacing.
    auto blocks = frames('W');
    ASSERT_EQ(static_cast<int>(blocks.size()), kBlocks + 1);
    EXPECT_EQ(blocks[kFailing + 1].bytes, blocks[kFailing].bytes);
    EXPECT_GE(blocks[kFailing + 1].time - blocks[kFailing].time, 1.5);
    for (std::size_t k = 1; k <= kFailing; ++k) {
        ASSERT_LT(blocks[k].time - blocks[k - 1].time, kFastBlockGap) << "block " << k;
    }
    // From the retry on, the rest of the upgrade runs at standard pacing.
    for (std::size_t k = kFailing + 2; k < blocks.size(); ++k) {
        ASSERT_GT(blocks[k].time - blocks[k - 1].time, kStandardBlockGap) << "block " << k;
    }
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(kFailing));
    EXPECT_EQ(blockData(blocks), imageWithFill());

    // The test run that follows the load is the next operation: it starts fast again.
    EXPECT_TRUE(sim.station.transactions.fastNow());
}

}  // namespace
