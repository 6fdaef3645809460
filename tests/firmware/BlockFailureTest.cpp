#include "support/HexFiles.h"
#include "firmware/UpgradeFixture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <map>

namespace {

const char* const kFailLine = "Block Load Fail - No OK on Xmit";
const char* const kAbortText = "Load New Firmware code procedure aborted.\r\n";
const char* const kAbortTitle = "New Firmware Load Abort";

// An image of 11 blocks (640 bytes) at 0x8000: tracer addresses 0x0000, 0x0040, ...
constexpr std::size_t kImageSize = 640;
constexpr int kBlocks = 11;

class BlockFailures : public UpgradeFixture {
protected:
    void SetUp() override { chooseHandMadeFile(hexfiles::RandomImage(kImageSize, 11), 0x8000); }

    // Frames of block `k` (by its address), in order.
    std::vector<SimCradle::WireWrite> blockFrames(int k) const {
        std::vector<SimCradle::WireWrite> found;
        for (const auto& f : frames('W')) {
            if (f.bytes[4] + 256 * f.bytes[5] == 64 * k) found.push_back(f);
        }
        return found;
    }

    bool abortShown() const {
        for (const auto& m : sim.panel.messages) {
            if (m.text == kAbortText && m.title == kAbortTitle && m.icon == MsgIcon::Critical) return true;
        }
        return false;
    }
};

struct ScoreCase {
    const char* label;
    std::map<int, int> unacknowledged;  // block -> frames left unanswered
    bool completes;
    bool failLineShown;
    int lastBlockSent;                  // the highest block number that went out
};

// Test names and failure messages show the case by its label.
void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.label; }

class FailureScore : public BlockFailures, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(FailureScore, DecidesBetweenGoingOnAndGivingUp) {
    const ScoreCase& c = GetParam();
    for (const auto& [block, times] : c.unacknowledged) tracer.leaveBlockUnacknowledged(block, times);

    upgrade.Click();

    for (const auto& [block, times] : c.unacknowledged) {
        // Every unanswered frame is sent again; an answered one ends the block's frames.
        const int expected = c.completes || block < c.lastBlockSent ? times + 1 : times;
        EXPECT_EQ(static_cast<int>(blockFrames(block).size()), expected) << "block " << block;
    }
    EXPECT_EQ(blockFrames(c.lastBlockSent).empty(), false);
    EXPECT_TRUE(blockFrames(c.lastBlockSent + 1).empty());
    EXPECT_EQ(statusWasShown(kFailLine), c.failLineShown);
    EXPECT_EQ(sim.station.operatorState.FirmwareLoaded, c.completes);
    if (c.completes) {
        EXPECT_EQ(frames('Z').size(), 1u);
        EXPECT_EQ(tracer.lastRebootBlockCount(), kBlocks);
        EXPECT_FALSE(abortShown());
    } else {
        EXPECT_TRUE(abortShown());
        EXPECT_TRUE(frames('R').empty());
        EXPECT_TRUE(frames('Z').empty());
        expectLoadFailedState();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, FailureScore,
    ::testing::Values(
        // The second try, 1.5 s later, is acknowledged: the block counts as acknowledged.
        ScoreCase{"second_try_acknowledged", {{5, 1}}, true, false, kBlocks - 1},
        // Three failed blocks (two tries each), then acknowledged.
        ScoreCase{"three_failures_then_ok", {{5, 6}}, true, false, kBlocks - 1},
        // The fourth failure in a row shows the fail line and gives up.
        ScoreCase{"four_failures_abort", {{5, 8}}, false, true, 5},
        // Acknowledged blocks take the score down again between scattered failures.
        ScoreCase{"scattered_three_failures", {{2, 6}, {6, 6}, {9, 6}}, true, false, kBlocks - 1},
        // Without acknowledged blocks between them the score adds up: 3, down to 2, then 4.
        ScoreCase{"neighbouring_failures_abort", {{2, 6}, {3, 4}}, false, true, 3}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BlockFailures, PausesFollowTheScore) {
    tracer.leaveBlockUnacknowledged(5, 6);
    upgrade.Click();
    const auto f = blockFrames(5);
    ASSERT_EQ(f.size(), 7u);
    auto gap = [&](std::size_t i) { return f[i].time - f[i - 1].time; };
    // Every gap holds the same exchange of a frame without its answer plus the pauses: 1.5 s
    // before a block's second try, 0.2 s after a failed block, and 2 s more once the score has
    // passed 2 (after the third failure).
    const double secondTry = 1.5, afterFailure = 0.2, scorePause = 2.0;
    EXPECT_NEAR(gap(1) - gap(2), secondTry - afterFailure, 0.01);
    EXPECT_NEAR(gap(3), gap(1), 0.01);
    EXPECT_NEAR(gap(5), gap(1), 0.01);
    EXPECT_NEAR(gap(4), gap(2), 0.01);
    EXPECT_NEAR(gap(6) - gap(2), scorePause, 0.01);
}

TEST_F(BlockFailures, UnpluggedCradleEndsTheLoadThroughItsErrorExit) {
    tracer.unplugAtBlock(4);
    upgrade.Click();
    EXPECT_TRUE(blockFrames(5).empty());
    EXPECT_TRUE(abortShown());
    EXPECT_TRUE(frames('Z').empty());
    expectLoadFailedState();
}

}  // namespace
