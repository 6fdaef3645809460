// Firmware blocks whose data hold the cradle's end-of-echo bytes "HV", loaded through the
// cradle's USB chip: its echo comes in as many reads as the chip's packets and latency timer cut
// it into, and must still end only after the whole frame.
#include "firmware/UpgradeFixture.h"
#include "support/HexFiles.h"
#include "support/Occurrences.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

constexpr std::size_t kBlockBytes = 64;

// 65 blocks; block k holds "HV" at data offset k (block 63 ends with 'H', block 64 starts over).
std::vector<std::uint8_t> ImageWithHvAtEveryOffset() {
    constexpr std::size_t kBlocks = kBlockBytes + 1;
    std::vector<std::uint8_t> image = hexfiles::RandomImage(kBlocks * kBlockBytes, 7);
    for (std::size_t k = 0; k < kBlocks; ++k) {
        const std::size_t at = k * kBlockBytes + k % kBlockBytes;
        image[at] = 'H';
        if (k % kBlockBytes + 1 < kBlockBytes) image[at + 1] = 'V';
    }
    return image;
}

struct ChipCase {
    Pacing pacing;
    UsbChip::PurgeReach reach;
    int latencyMs;
    double phase;
};

std::ostream& operator<<(std::ostream& out, const ChipCase& c) {
    return out << (c.pacing == Pacing::Fast ? "fast" : "standard") << " pacing, "
               << (c.reach == UsbChip::PurgeReach::Computer ? "serial" : "vendor") << " purge, "
               << c.latencyMs << " ms latency, phase " << c.phase;
}

class EchoInBlocks : public UpgradeFixture, public ::testing::WithParamInterface<ChipCase> {};

TEST_P(EchoInBlocks, EveryBlockIsAcknowledgedAtTheFirstAttempt) {
    const ChipCase& c = GetParam();
    sim.cradle.setPurgeReach(c.reach);
    sim.cradle.chip().setLatencyTimerMs(c.latencyMs);
    sim.cradle.chip().setTimerPhase(c.phase);
    sim.station.transactions.setPacing(c.pacing);
    const std::vector<std::uint8_t> image = ImageWithHvAtEveryOffset();
    chooseHandMadeFile(image, 0x8000);

    upgrade.Click();

    EXPECT_TRUE(sim.station.operatorState.FirmwareLoaded) << sim.panel.text(TextBox::Status);
    EXPECT_EQ(tracerFirmware(0x0000, image.size()), image);
    // Each block once (the load sends one block of filler past the image's end).
    EXPECT_EQ(frames('W').size(), image.size() / kBlockBytes + 1);
    EXPECT_EQ(frames('R').size(), 1u);
    EXPECT_EQ(Occurrences(sim.folder.read("ErrLog.txt"), "Fast pacing"), 0);
}

std::vector<ChipCase> Cases() {
    std::vector<ChipCase> cases;
    for (Pacing pacing : {Pacing::Standard, Pacing::Fast}) {
        for (UsbChip::PurgeReach reach :
             {UsbChip::PurgeReach::Computer, UsbChip::PurgeReach::ChipAndComputer}) {
            for (const auto& [latencyMs, phase] :
                 std::vector<std::pair<int, double>>{{16, 0.0}, {16, 0.0093}, {1, 0.0004}, {40, 0.017}}) {
                cases.push_back({pacing, reach, latencyMs, phase});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Chip, EchoInBlocks, ::testing::ValuesIn(Cases()));

}  // namespace
