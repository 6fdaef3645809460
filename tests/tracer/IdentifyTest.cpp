#include "support/SimStation.h"
#include "sim/SimTracer.h"
#include "support/SimStation.h"
#include "tracer/HeaderRead.h"
#include "tracer/Identify.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kNoTracerText =
    "No Response from Tracer.\r\n"
    "\r\nTracer is either the wrong type or has communication problems.\r\n"
    "\r\nThis utility only supports VANTO tracer type with new electronics.\r\n"
    "\r\nIf the tracer is of correct type, and there is a communcation problem, \r\n"
    "you can attempt to restore communication in the Tracer by clicking on the 'Restore Comm' "
    "button.";
const std::string kDepassivation =
    "\r\n\r\nBattery Reset Success;  Depassivation procedure initiated."
    "\r\nPlease set tracer aside for a few minutes.";

std::string SerialOf(SimCradle& cradle) {
    const auto& m = cradle.tracer().memory();
    return std::string(m.begin() + 36, m.begin() + 44);
}

void SetSerial(SimCradle& cradle, const std::string& serial) {
    auto& m = cradle.tracer().memory();
    for (std::size_t i = 0; i < 8; ++i) m[36 + i] = static_cast<std::uint8_t>(serial.at(i));
}

// The tracer's battery was installed `hours` ago, it has not woken up since, and it keeps no
// drain figure of its own.
void SetBatteryAge(SimCradle& cradle, double now, int hours) {
    auto& m = cradle.tracer().memory();
    const double date = now - hours / 24.0;
    std::uint64_t bits;
    std::memcpy(&bits, &date, sizeof bits);
    for (int i = 0; i < 8; ++i) {
        m[28 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    m[1] = m[2] = m[3] = 0;
    for (std::size_t i = 58; i < 62; ++i) m[i] = 0xFF;
}

std::vector<SimCradle::WireWrite> FramesWithLetter(const SimCradle& cradle, std::uint8_t letter) {
    std::vector<SimCradle::WireWrite> frames;
    for (const auto& w : cradle.writes()) {
        if (w.bytes.size() >= 6 && w.bytes[1] == 0x21 && w.bytes[2] == letter) frames.push_back(w);
    }
    return frames;
}

TEST(Identify, HealthyTracerShowsSerialBatteryAndRevision) {
    struct Case {
        int batteryHours;
        const char* decimalSeparator;  // the system's, as start-up handed it to the displays
        const char* batteryText;
    };
    // 284 hours at 0.022 an hour of 48: 86.98 %.
    for (const Case c : {Case{0, ".", "100.0"}, Case{284, ".", "87.0"}, Case{284, ",", "87,0"}}) {
        SCOPED_TRACE(c.batteryText);
        SimStation s("healthy");
        s.station.display.DecimalSeparator = c.decimalSeparator;
        ASSERT_TRUE(s.open());
        SetBatteryAge(s.cradle, s.localTime.now(), c.batteryHours);
        s.station.link.NoDeviceMsgShown = true;
        const std::string serial = SerialOf(s.cradle);

        IdentifyTracer(s.station);

        EXPECT_EQ(s.station.operatorState.ReadResult, 0);
        EXPECT_EQ(s.panel.text(TextBox::SN), serial);
        EXPECT_EQ(s.panel.text(TextBox::Status),
                  std::string("Tracer Identified.\r\nBattery Remaining: ") + c.batteryText +
                      " %\r\nFirmware Revision: " + s.cradle.tracer().revision() +
                      "\r\n\r\nThis tracer does not require a firmware upgrade.");
        EXPECT_EQ(s.panel.text(TextBox::Result), "SUCCESS");
        EXPECT_EQ(s.panel.resultColour(), colours::kGreen);
        EXPECT_EQ(s.station.operatorState.SavedSerialNumber, serial);
        EXPECT_FALSE(s.station.link.NoDeviceMsgShown);
        EXPECT_FALSE(s.panel.isEnabled(Button::RestoreComm));
        EXPECT_FALSE(s.panel.isEnabled(Button::UpgradeFirmware));
        EXPECT_TRUE(s.panel.isEnabled(Button::IdentifyTracer));
        EXPECT_TRUE(s.panel.isEnabled(Button::TestTracer));
        EXPECT_TRUE(s.panel.isEnabled(Button::Exit));
        EXPECT_TRUE(s.panel.messages.empty());
        // While it looks, the operator sees that it looks, with the old serial number gone.
        EXPECT_EQ(s.panel.textHistory[TextBox::Status].front(), "Looking for a Tracer ...");
        EXPECT_EQ(s.panel.textHistory[TextBox::SN].front(), "");
        EXPECT_EQ(s.panel.textHistory[TextBox::Result].front(), "");
        EXPECT_GE(s.panel.repaints[TextBox::Status], 2);
        EXPECT_GE(s.panel.repaints[TextBox::SN], 1);
        EXPECT_FALSE(s.folder.exists("ErrLog.txt"));
    }
}

TEST(Identify, TracerAskingForTheAlternativeLeadIsOfferedTheUpgrade) {
    SimStation s("needs-upgrade");
    ASSERT_TRUE(s.open());
    IdentifyTracer(s.station);
    EXPECT_EQ(s.panel.text(TextBox::Result), "SUCCESS");
    EXPECT_TRUE(s.panel.isEnabled(Button::UpgradeFirmware));
    const std::string status = s.panel.text(TextBox::Status);
    EXPECT_EQ(status.find("does not require"), std::string::npos);
    EXPECT_EQ(status.substr(status.size() - 2), "\r\n");
}

// A tracer that answers with a header failing its check (erased: 0xFF memory; a blank in the
// serial number; 0xFF serial "ÿÿÿÿÿÿÿÿ" after a load that stopped half-way) is not identified:
// FAIL on red, a line that points to Test Tracer, no battery question (its status byte says it
// has reset), no upgrade offered, nothing kept as the last tracer seen.
TEST(Identify, DamagedHeaderFailsAndPointsToTestTracer) {
    struct Case {
        const char* label;
        const char* scenario;
        std::string serial;  // written over the scenario's, when not empty
    };
    const Case cases[] = {
        {"erased", "erased", ""},
        {"blank in the serial number", "corrupt-header-backup", ""},
        {"0xFF serial number of a half-loaded tracer", "needs-upgrade", std::string(8, '\xFF')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SimStation s(c.scenario);
        ASSERT_TRUE(s.open());
        if (!c.serial.empty()) SetSerial(s.cradle, c.serial);
        s.cradle.tracer().memory()[11] = 0xFF;  // the status byte: the tracer has reset
        s.station.operatorState.SavedSerialNumber = "VT300001";
        s.panel.answers.push_back(MsgAnswer::Yes);

        IdentifyTracer(s.station);

        EXPECT_EQ(s.station.operatorState.ReadResult, 0);
        EXPECT_TRUE(s.station.header.Info.HeaderCorrupt);
        EXPECT_EQ(s.panel.text(TextBox::Status),
                  "The tracer's header failed its check (erased or partly loaded tracer).\r\n"
                  "Click 'Test Tracer' to restore it from the tracer's backup.");
        EXPECT_EQ(s.panel.text(TextBox::Result), "FAIL");
        EXPECT_EQ(s.panel.resultColour(), colours::kRed);
        EXPECT_EQ(s.panel.text(TextBox::SN), "");
        EXPECT_TRUE(s.panel.messages.empty());  // no battery question
        EXPECT_FALSE(s.panel.isEnabled(Button::UpgradeFirmware));
        EXPECT_FALSE(s.panel.isEnabled(Button::RestoreComm));
        EXPECT_TRUE(s.panel.isEnabled(Button::TestTracer));
        EXPECT_EQ(s.station.operatorState.SavedSerialNumber, "VT300001");
    }
}

TEST(Identify, NoTracerFailsAfterTwoReads) {
    struct Case {
        const char* scenario;
        std::int16_t readResult;
    };
    for (const Case c : {Case{"empty-cradle", 3}, Case{"sibling-vt4", 42}}) {
        SCOPED_TRACE(c.scenario);
        SimStation s(c.scenario);
        ASSERT_TRUE(s.open());
        s.panel.enableAll(false);
        s.panel.setTimerEnabled(true);
        s.cradle.clearRecord();

        IdentifyTracer(s.station);

        EXPECT_EQ(s.station.operatorState.ReadResult, c.readResult);
        EXPECT_EQ(s.panel.text(TextBox::Status), kNoTracerText);
        EXPECT_EQ(s.panel.text(TextBox::SN), "");
        EXPECT_EQ(s.panel.text(TextBox::Result), "FAIL");
        EXPECT_EQ(s.panel.resultColour(), colours::kRed);
        EXPECT_TRUE(s.panel.isEnabled(Button::RestoreComm));
        EXPECT_TRUE(s.panel.isEnabled(Button::TestTracer));
        EXPECT_TRUE(s.panel.isEnabled(Button::Exit));
        EXPECT_FALSE(s.panel.isEnabled(Button::UpgradeFirmware));
        EXPECT_FALSE(s.panel.isEnabled(Button::RefreshUSB));
        ASSERT_TRUE(s.panel.focus.has_value());
        EXPECT_EQ(*s.panel.focus, Button::IdentifyTracer);
        EXPECT_FALSE(s.panel.timerEnabled());
        EXPECT_EQ(s.station.operatorState.SavedSerialNumber, "");
        EXPECT_FALSE(s.folder.exists("ErrLog.txt"));

        // Two header reads (each with its own retry), the second half a second after the first.
        const auto reads = FramesWithLetter(s.cradle, 0x52);
        ASSERT_EQ(reads.size(), 4u);
        if (std::string(c.scenario) == "empty-cradle") {
            const double betweenReads = reads[2].time - reads[1].time;
            const double withinRead = reads[3].time - reads[2].time;
            EXPECT_NEAR(betweenReads - withinRead, 0.5 - 1.0, 1e-3);
        }
    }
}

TEST(Identify, BatteryQuestionOnlyForANewTracerThatHasReset) {
    SimStation s("reset");
    ASSERT_TRUE(s.open());
    const std::string serial = SerialOf(s.cradle);
    s.panel.answers = {MsgAnswer::No};

    IdentifyTracer(s.station);

    ASSERT_EQ(s.panel.messages.size(), 1u);
    EXPECT_EQ(s.panel.messages[0].text,
              "Tracer " + serial + " has Reset!  Was a new battery just installed?");
    EXPECT_EQ(s.panel.messages[0].title, "Battery Change Inquiry");
    EXPECT_EQ(s.panel.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(s.panel.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(FramesWithLetter(s.cradle, 0x57).empty());  // No: nothing written
    EXPECT_EQ(s.panel.text(TextBox::Result), "SUCCESS");
    EXPECT_EQ(s.panel.text(TextBox::Status).find("Battery Reset"), std::string::npos);
    EXPECT_EQ(s.station.operatorState.ErrLine, 3);

    // The same tracer again: not asked twice.
    IdentifyTracer(s.station);
    EXPECT_EQ(s.panel.messages.size(), 1u);
    EXPECT_EQ(s.panel.text(TextBox::Result), "SUCCESS");
}

// Bit 7 of the status byte says the tracer has reset; only then is the question asked.
TEST(Identify, BatteryQuestionOnlyWhenTheStatusByteIsAbove127) {
    struct Case {
        std::uint8_t status;
        bool asked;
    };
    for (const Case c : {Case{0x00, false}, Case{0x7F, false}, Case{0x80, true}, Case{0xFF, true}}) {
        SCOPED_TRACE(int{c.status});
        SimStation s("healthy");
        ASSERT_TRUE(s.open());
        s.cradle.tracer().memory()[11] = c.status;
        s.panel.answers = {MsgAnswer::No};

        IdentifyTracer(s.station);

        EXPECT_EQ(s.station.header.Info.StatusByte, c.status);
        EXPECT_EQ(s.panel.messages.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(s.panel.text(TextBox::Result), "SUCCESS");
    }
}

TEST(Identify, NoBatteryQuestionWithoutAResetOrRightAfterAFirmwareLoad) {
    {
        SimStation s("healthy");
        ASSERT_TRUE(s.open());
        IdentifyTracer(s.station);
        EXPECT_TRUE(s.panel.messages.empty());
    }
    {
        SimStation s("reset");
        ASSERT_TRUE(s.open());
        s.station.operatorState.FirmwareLoaded = true;
        IdentifyTracer(s.station);
        EXPECT_TRUE(s.panel.messages.empty());
        EXPECT_FALSE(s.station.operatorState.FirmwareLoaded);
        EXPECT_EQ(s.station.operatorState.SavedSerialNumber, SerialOf(s.cradle));
        EXPECT_EQ(s.panel.text(TextBox::Result), "SUCCESS");
    }
}

TEST(Identify, YesResetsTheBatteryBookkeeping) {
    struct Case {
        const char* serial;
        std::string added;
    };
    const Case cases[] = {
        {nullptr, kDepassivation},  // the scenario's own serial number
        {"REP00042", "\r\n\r\nBattery Reset Success."},
        {"REPAIRED", "\r\n\r\nBattery Reset Success."},
        {"REX00042", kDepassivation},
        // A serial number with a blank (" REP0042") fails the header's check: no question.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial ? c.serial : "scenario serial");
        SimStation s("reset");
        ASSERT_TRUE(s.open());
        if (c.serial) SetSerial(s.cradle, c.serial);
        s.clock.advance(3600.0 * 100);  // an old battery
        s.panel.answers = {MsgAnswer::Yes};

        const double identifyStart = s.localTime.now();
        IdentifyTracer(s.station);
        const double identifyEnd = s.localTime.now();

        ASSERT_EQ(s.panel.messages.size(), 1u);
        const std::string status = s.panel.text(TextBox::Status);
        ASSERT_GE(status.size(), c.added.size());
        EXPECT_EQ(status.substr(status.size() - c.added.size()), c.added);
        EXPECT_EQ(status.find("Battery Reset Comm Fail"), std::string::npos);
        EXPECT_EQ(s.panel.text(TextBox::Result), "SUCCESS");
        EXPECT_EQ(s.panel.resultColour(), colours::kGreen);

        ASSERT_EQ(ReadTracerHeader(s.station), 0);
        EXPECT_GT(s.station.header.Info.BatteryDate, identifyStart);
        EXPECT_LT(s.station.header.Info.BatteryDate, identifyEnd);
        EXPECT_EQ(s.station.header.Info.WakeCount, 0);
        EXPECT_EQ(s.station.header.Info.BatteryRemaining, 100);
    }
}

// A reset the tracer does not acknowledge is tried once more two seconds later; when that fails
// too, the identification still succeeds with a line about the failed reset.
TEST(Identify, BatteryResetWithoutAnswer) {
    struct Case {
        int silentDateFrames;
        std::size_t dateFrames;
        std::string added;
    };
    const Case cases[] = {
        {2, 3, kDepassivation},
        {4, 4, "\r\nBattery Reset Comm Fail; Aborting Test."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silentDateFrames);
        SimStation s("reset");
        ASSERT_TRUE(s.open());
        s.panel.answers = {MsgAnswer::Yes};
        s.cradle.silenceWritesTo(28, c.silentDateFrames);

        IdentifyTracer(s.station);

        const std::string status = s.panel.text(TextBox::Status);
        ASSERT_GE(status.size(), c.added.size());
        EXPECT_EQ(status.substr(status.size() - c.added.size()), c.added);
        EXPECT_EQ(s.panel.text(TextBox::Result), "SUCCESS");
        EXPECT_EQ(s.panel.resultColour(), colours::kGreen);
        EXPECT_EQ(s.station.operatorState.SavedSerialNumber, SerialOf(s.cradle));

        std::vector<SimCradle::WireWrite> dates;
        for (const auto& w : FramesWithLetter(s.cradle, 0x57)) {
            if (w.bytes[4] == 28) dates.push_back(w);
        }
        ASSERT_EQ(dates.size(), c.dateFrames);
        // The second reset starts two seconds after the first gave up on its unanswered frame
        // (which held the link for its 1 s read time-out, polled in quarter seconds, plus a few
        // hundredths around the write).
        const double gap = dates[2].time - dates[1].time;
        EXPECT_GE(gap, 1.0 + 2.0);
        EXPECT_LT(gap, 1.4 + 2.0);
    }
}

}  // namespace
