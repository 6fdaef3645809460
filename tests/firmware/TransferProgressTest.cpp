#include "firmware/UpgradeFixture.h"
#include "base/TimeLeft.h"
#include "support/HexFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using Shown = FakePanel::ProgressShown;

class TransferProgressTest : public UpgradeFixture {
protected:
    // The progress shown by the block upload and by the read-back that follows it, each told
    // by its phase.
    void splitPhases(std::vector<Shown>& upload, std::vector<Shown>& readBack) const {
        for (const Shown& s : sim.panel.progressShown) {
            if (s.total == 0) break;  // hidden at the end of the load
            (s.phase == TransferPhase::Writing ? upload : readBack).push_back(s);
        }
    }

    // The time left shown from `from` on is what the rest of the phase then took.
    static void expectHonestFrom(const std::vector<Shown>& phase, double from, const char* name) {
        const Shown& end = phase.back();
        int checked = 0;
        for (const Shown& s : phase) {
            if (s.time < from || end.time - s.time < 5.0) continue;
            ASSERT_TRUE(s.secondsLeft) << name;
            const double actual = end.time - s.time;
            EXPECT_NEAR(static_cast<double>(*s.secondsLeft), actual, 0.1 * actual + 1.0)
                << name << " at " << s.done;
            ++checked;
        }
        EXPECT_GT(checked, 0) << name;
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
    // Upload and read-back follow each other once each; the bar is gone before the reboot's box.
    const auto& all = sim.panel.progressShown;
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Shown& s) { return s.total == 0; }),
              static_cast<long>(all.size() - upload.size() - readBack.size()));
    ASSERT_FALSE(sim.panel.messages.empty());
    for (const FakePanel::Message& m : sim.panel.messages) EXPECT_FALSE(m.progressVisible) << m.text;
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

TEST_F(TransferProgressTest, AStallRaisesTheTimeLeftOnlyWhileItIsRecent) {
    const std::vector<std::uint8_t> image = hexfiles::RandomImage(25600, 7);
    chooseHandMadeFile(image, 0x8000);
    tracer.leaveBlockUnacknowledged(20, 3);  // some seconds of retries early in the upload
    upgrade.Click();
    ASSERT_TRUE(sim.station.operatorState.FirmwareLoaded) << sim.panel.text(TextBox::Status);

    std::vector<Shown> upload, readBack;
    splitPhases(upload, readBack);
    ASSERT_GT(upload.size(), 21u);
    const double stallEnd = upload[20].time;
    EXPECT_GT(stallEnd - upload[19].time, 4.0);
    // Once the stall lies further back than the rate's window, the figure is honest again.
    expectHonestFrom(upload, stallEnd + 10.5, "upload after a stall");
}

TEST_F(TransferProgressTest, UploadLineAndBarRoundAlikeWithTheSystemsDecimalSeparator) {
    sim.station.display.DecimalSeparator = ",";
    chooseHandMadeFile(hexfiles::RandomImage(25600, 5), 0x8000);
    upgrade.Click();
    const std::vector<std::string> lines = progressLines();
    ASSERT_EQ(lines.size(), 401u);
    EXPECT_EQ(lines[43], "Block Load OK: 2816 of 25600\t11,00 % Complete.");
    EXPECT_EQ(lines.back(), "Block Load OK: 25664 of 25600\t100,00 % Complete.");
    std::vector<Shown> upload, readBack;
    splitPhases(upload, readBack);
    ASSERT_EQ(upload.size(), 401u);
    EXPECT_EQ(ProgressText(upload[43].phase, upload[43].done, upload[43].total, std::nullopt),
              "Writing 11 %");
}

TEST_F(TransferProgressTest, BarIsGoneUnderTheAbortBox) {
    chooseHandMadeFile(hexfiles::RandomImage(640, 3), 0x8000);
    tracer.leaveBlockUnacknowledged(5, 8);
    upgrade.Click();
    ASSERT_FALSE(sim.station.operatorState.FirmwareLoaded);
    ASSERT_FALSE(sim.panel.progressShown.empty());
    EXPECT_EQ(sim.panel.progressShown.back().total, 0);
    bool abortShown = false;
    for (const FakePanel::Message& m : sim.panel.messages) {
        if (m.title != "New Firmware Load Abort") continue;
        abortShown = true;
        EXPECT_FALSE(m.progressVisible);
    }
    EXPECT_TRUE(abortShown);
}

}  // namespace
