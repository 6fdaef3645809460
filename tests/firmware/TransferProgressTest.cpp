#include "firmware/UpgradeFixture.h"
#include "support/HexFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Shown = FakePanel::ProgressShown;

class TransferProgressTest : public UpgradeFixture {
protected:
    // The progress shown by the block upload and by the read-back that follows it: the
    // read-back starts again from nothing.
    void splitPhases(std::vector<Shown>& upload, std::vector<Shown>& readBack) const {
        bool reading = false;
        for (const Shown& s : sim.panel.progressShown) {
            if (s.total == 0) break;  // hidden at the end of the load
            if (!upload.empty() && s.done == 0) reading = true;
            (reading ? readBack : upload).push_back(s);
        }
    }

    // The time left shown halfway through is what the rest of the phase then took.
    static void expectHonestHalfway(const std::vector<Shown>& phase, const char* name) {
        ASSERT_FALSE(phase.empty()) << name;
        const Shown& end = phase.back();
        for (const Shown& s : phase) {
            if (s.done * 2 < s.total) continue;
            ASSERT_TRUE(s.secondsLeft) << name;
            const double actual = end.time - s.time;
            EXPECT_NEAR(static_cast<double>(*s.secondsLeft), actual, 0.1 * actual + 1.0) << name;
            return;
        }
        ADD_FAILURE() << name << " never got halfway";
    }
};

TEST_F(TransferProgressTest, UploadAndReadBackShowTheTimeLeftAsTheyGo) {
    const std::vector<std::uint8_t> image = hexfiles::RandomImage(25600, 7);
    chooseHandMadeFile(image, 0x8000);
    upgrade.Click();
    ASSERT_TRUE(sim.station.operatorState.FirmwareLoaded) << sim.panel.text(TextBox::Status);

    std::vector<Shown> upload, readBack;
    splitPhases(upload, readBack);

    // Every acknowledged block moves the bar; the time left is told once a second has passed.
    ASSERT_EQ(upload.size(), 401u);
    EXPECT_FALSE(upload.front().secondsLeft);
    EXPECT_EQ(upload.back().secondsLeft, 0);
    for (const Shown& s : upload) {
        if (s.time - upload.front().time >= 1.0) {
            EXPECT_TRUE(s.secondsLeft) << s.done;
        }
    }
    expectHonestHalfway(upload, "upload");

    // The read-back moves the bar while its bytes arrive, not only at the end, a block's worth
    // of bytes at a time at most.
    ASSERT_GE(readBack.size(), 100u);
    EXPECT_LE(readBack.size(), 25600u / 64 + 3);
    EXPECT_EQ(readBack.front().done, 0);
    EXPECT_EQ(readBack.back().done, 25600);
    for (std::size_t i = 1; i < readBack.size(); ++i) {
        EXPECT_GE(readBack[i].done, readBack[i - 1].done);
    }
    EXPECT_GT(readBack.back().time - readBack.front().time, 15.0);  // 25,600 bytes at 1440/s
    expectHonestHalfway(readBack, "read-back");
}

}  // namespace
