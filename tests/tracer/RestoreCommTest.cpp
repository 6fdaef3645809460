#include "sim/SimTracer.h"
#include "support/SimStation.h"
#include "tracer/Identify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tracer that only answers the alternative lead: Identify fails, Restore Comm brings it back,
// and the next Identify offers the upgrade.
TEST(RestoreComm, AlternativeLeadBringsTheTracerBack) {
    SimStation s("alt-lead-only");
    ASSERT_TRUE(s.open());
    IdentifyTracer(s.station);
    ASSERT_EQ(s.panel.text(TextBox::Result), "FAIL");
    ASSERT_TRUE(s.panel.isEnabled(Button::RestoreComm));
    s.cradle.clearRecord();

    RestoreComm(s.station);

    EXPECT_EQ(s.station.operatorState.ReadResult, 0);
    EXPECT_TRUE(s.station.transactions.VT5Mode);
    EXPECT_EQ(s.panel.textHistory[TextBox::Status].back(), "Communication restored successfully.");
    EXPECT_EQ(s.panel.text(TextBox::Status), "Communication restored successfully.");
    EXPECT_EQ(s.panel.text(TextBox::SN), s.station.header.Info.SerialNumber);
    EXPECT_FALSE(s.panel.text(TextBox::SN).empty());
    EXPECT_EQ(s.panel.text(TextBox::Result), "SUCCESS");
    EXPECT_EQ(s.panel.resultColour(), colours::kGreen);
    EXPECT_FALSE(s.panel.isEnabled(Button::RestoreComm));
    EXPECT_FALSE(s.panel.isEnabled(Button::UpgradeFirmware));
    EXPECT_FALSE(s.panel.isEnabled(Button::RefreshUSB));
    EXPECT_TRUE(s.panel.isEnabled(Button::IdentifyTracer));
    EXPECT_TRUE(s.panel.isEnabled(Button::TestTracer));
    EXPECT_TRUE(s.panel.isEnabled(Button::Exit));

    // The header frame went out with the alternative lead, after a lone 0xFF.
    const auto& writes = s.cradle.writes();
    std::size_t frame = 0;
    while (frame < writes.size() &&
           !(writes[frame].bytes.size() == 8 && writes[frame].bytes[2] == 0x52)) {
        ++frame;
    }
    ASSERT_LT(frame, writes.size());
    ASSERT_GE(frame, 1u);
    EXPECT_EQ(writes[frame - 1].bytes, std::vector<std::uint8_t>{0xFF});
    EXPECT_EQ(writes[frame].bytes,
              (std::vector<std::uint8_t>{0x55, 0x21, 0x52, 0x07, 0x00, 0x00, 0x22, 0x01}));

    IdentifyTracer(s.station);
    EXPECT_EQ(s.panel.text(TextBox::Result), "SUCCESS");
    EXPECT_TRUE(s.panel.isEnabled(Button::UpgradeFirmware));
}

TEST(RestoreComm, SilentTracerLeavesRestoreCommForAnotherAttempt) {
    SimStation s("empty-cradle");
    ASSERT_TRUE(s.open());
    s.panel.setTimerEnabled(true);
    s.panel.setText(TextBox::SN, "OLD00001");
    s.cradle.clearRecord();

    RestoreComm(s.station);

    EXPECT_EQ(s.station.operatorState.ReadResult, 3);
    EXPECT_EQ(s.panel.textHistory[TextBox::Status].front(),
              "Attempting to restore communication in Tracer...");
    EXPECT_EQ(s.panel.text(TextBox::Status),
              "No Response from Tracer.  \r\n"
              "\r\nPlease check the battery condition and try again.\r\n\r\n"
              "If problem still persists after several attempts to restore communication, please "
              "contact factory for repair.");
    EXPECT_EQ(s.panel.text(TextBox::SN), "");
    EXPECT_EQ(s.panel.text(TextBox::Result), "FAIL");
    EXPECT_EQ(s.panel.resultColour(), colours::kRed);
    EXPECT_FALSE(s.panel.timerEnabled());
    EXPECT_TRUE(s.panel.isEnabled(Button::RestoreComm));
    EXPECT_TRUE(s.panel.isEnabled(Button::IdentifyTracer));
    EXPECT_TRUE(s.panel.isEnabled(Button::TestTracer));
    EXPECT_TRUE(s.panel.isEnabled(Button::Exit));
    EXPECT_FALSE(s.panel.isEnabled(Button::UpgradeFirmware));
    EXPECT_TRUE(s.station.transactions.VT5Mode);
    // Only the header read's own retry: two frames.
    EXPECT_EQ(s.cradle.writesWhere(frames::IsHeaderRead).size(), 2u);
    EXPECT_FALSE(s.folder.exists("ErrLog.txt"));
}

}  // namespace
