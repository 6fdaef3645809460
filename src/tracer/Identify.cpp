#include "tracer/Identify.h"

#include "base/CodePage.h"
#include "base/FormName.h"
#include "base/Delay.h"
#include "base/NumberFormat.h"
#include "base/Panel.h"
#include "base/StatusBox.h"
#include "tracer/BatteryReset.h"
#include "tracer/EnableButtons.h"
#include "tracer/HeaderRead.h"
#include "tracer/Station.h"
#include "tracer/WindowHandler.h"

#include <string>

namespace {

const char* const kIdentifyProcedure = "cmdStop";
const char* const kRestoreCommProcedure = "cmdRestoreComm";

// Identify Tracer.
const std::string kLookingForTracer = "Looking for a Tracer ...";
const std::string kNoResponse = "No Response from Tracer.";
const std::string kWrongTypeOrComm =
    "Tracer is either the wrong type or has communication problems.";
const std::string kOnlyVanto = "This utility only supports VANTO tracer type with new electronics.";
const std::string kTryRestoreComm1 =
    "If the tracer is of correct type, and there is a communcation problem, ";
const std::string kTryRestoreComm2 =
    "you can attempt to restore communication in the Tracer by clicking on the 'Restore Comm' "
    "button.";
const std::string kTracerIdentified = "Tracer Identified.";
const std::string kBatteryRemainingLabel = "Battery Remaining: ";
const std::string kPercentSuffix = " %";
const std::string kFirmwareRevisionLabel = "Firmware Revision: ";
const std::string kNoUpgradeNeeded = "This tracer does not require a firmware upgrade.";
const std::string kBatteryResetCommFail = "Battery Reset Comm Fail; Aborting Test.";
const std::string kBatteryResetDepassivation =
    "Battery Reset Success;  Depassivation procedure initiated.";
const std::string kSetTracerAside = "Please set tracer aside for a few minutes.";
const std::string kBatteryResetSuccess = "Battery Reset Success.";
// Serial numbers starting with this get the short success line, without the depassivation note.
const std::string kRepairedPrefix = "REP";

// A header that answered but fails its check: an erased tracer or one whose load stopped half-way.
const std::string kHeaderDamaged =
    "The tracer's header failed its check (erased or partly loaded tracer).";
const std::string kRestoreWithTest =
    "Click 'Test Tracer' to restore it from the tracer's backup.";

// Restore Comm.
const std::string kAttemptingRestore = "Attempting to restore communication in Tracer...";
const std::string kNoResponseRestore = "No Response from Tracer.  ";
const std::string kCheckBattery = "Please check the battery condition and try again.";
const std::string kContactFactory =
    "If problem still persists after several attempts to restore communication, please contact "
    "factory for repair.";
const std::string kCommRestored = "Communication restored successfully.";

const std::string kSuccess = "SUCCESS";
const std::string kFail = "FAIL";

constexpr float kIdentifyRetryWait = 0.5f;
constexpr float kBatteryResetRetryWait = 2.0f;
constexpr std::int16_t kStatusByteResetBit = 127;  // above this the tracer has reset

void ShowResult(Panel& panel, const std::string& text, Rgb colour) {
    panel.setResultColour(colour);
    panel.setText(TextBox::Result, text);
}

// The first three characters of the serial number without surrounding blanks.
bool IsRepairedTracer(const std::string& serialNumber) {
    std::u32string first = CodePage::Decode(serialNumber).substr(0, 3);
    const auto begin = first.find_first_not_of(U' ');
    if (begin == std::u32string::npos) return false;
    const auto end = first.find_last_not_of(U' ');
    return CodePage::Encode(first.substr(begin, end - begin + 1)) == kRepairedPrefix;
}

void ShowIdentifyFailure(Station& station) {
    Panel& panel = station.panel;
    panel.setText(TextBox::Status, kNoResponse + kCrLf);
    AppendStatus(panel, kCrLf + kWrongTypeOrComm + kCrLf);
    AppendStatus(panel, kCrLf + kOnlyVanto + kCrLf);
    AppendStatus(panel, kCrLf + kTryRestoreComm1 + kCrLf + kTryRestoreComm2);
    panel.setTimerEnabled(false);
    panel.setEnabled(Button::Exit, true);
    panel.setEnabled(Button::TestTracer, true);
    panel.setEnabled(Button::RestoreComm, true);
    panel.setFocus(Button::IdentifyTracer);
    ShowResult(panel, kFail, colours::kRed);
}

// A header that answered with nonsense is no identity: nothing of it is shown or kept, no battery
// question is asked for it, and no upgrade is offered (its memory backup would save the damaged
// header over the good copy that Test Tracer restores from).
void ShowDamagedHeader(Station& station) {
    Panel& panel = station.panel;
    panel.setText(TextBox::Status, kHeaderDamaged + kCrLf + kRestoreWithTest);
    panel.repaint(TextBox::Status);
    ShowResult(panel, kFail, colours::kRed);
}

void ShowIdentity(Station& station) {
    Panel& panel = station.panel;
    const TracerInfo& info = station.header.Info;
    panel.setText(TextBox::SN, info.SerialNumber);
    panel.setText(TextBox::Status, kTracerIdentified + kCrLf + kBatteryRemainingLabel +
                                       FormatFixed(info.BatteryRemaining, 1,
                                                   station.display.DecimalSeparator) +
                                       kPercentSuffix +
                                       kCrLf + kFirmwareRevisionLabel + info.FirmwareRevision + kCrLf);
    if (station.transactions.VT5Mode) {
        panel.setEnabled(Button::UpgradeFirmware, true);
    } else {
        AppendStatus(panel, kCrLf + kNoUpgradeNeeded);
    }
    panel.repaint(TextBox::Status);
}

// Asks about a new battery when a tracer seen for the first time reports a reset, and resets
// its battery bookkeeping on Yes. Right after a firmware load the tracer has reset because of
// the load, so nothing is asked.
void BatteryChangeInquiry(Station& station) {
    Panel& panel = station.panel;
    OperatorState& w = station.operatorState;
    const TracerInfo& info = station.header.Info;

    if (info.SerialNumber == w.SavedSerialNumber || w.FirmwareLoaded) {
        w.FirmwareLoaded = false;
        return;
    }
    bool newBattery = false;
    if (info.StatusByte > kStatusByteResetBit) newBattery = AskNewBattery(panel, info.SerialNumber);
    w.ErrLine = 3;
    if (!newBattery) return;

    std::int16_t status = BatteryVT3Reset(station);
    if (status == battery_reset_status::NoAnswer) {
        Delay(station.clock, kBatteryResetRetryWait);
        status = BatteryVT3Reset(station);
    }
    if (status != battery_reset_status::Done) {
        AppendStatus(panel, kCrLf + kBatteryResetCommFail);
    } else if (!IsRepairedTracer(info.SerialNumber)) {
        AppendStatus(panel, std::string(kCrLf) + kCrLf + kBatteryResetDepassivation);
        AppendStatus(panel, kCrLf + kSetTracerAside);
    } else {
        AppendStatus(panel, std::string(kCrLf) + kCrLf + kBatteryResetSuccess);
    }
}

Outcome IdentifySteps(Station& station) {
    Panel& panel = station.panel;
    OperatorState& w = station.operatorState;

    station.link.NoDeviceMsgShown = false;
    w.ErrLine = 0;
    panel.setEnabled(Button::RestoreComm, false);
    panel.setEnabled(Button::UpgradeFirmware, false);
    ShowResult(panel, "", colours::kWhite);
    panel.setText(TextBox::Status, kLookingForTracer);
    panel.repaint(TextBox::Status);
    panel.setText(TextBox::SN, "");
    panel.repaint(TextBox::SN);
    w.ErrLine = 1;

    w.ReadResult = ReadTracerHeader(station);
    if (w.ReadResult != header_status::Ok) {
        Delay(station.clock, kIdentifyRetryWait);
        w.ReadResult = ReadTracerHeader(station);
    }
    if (w.ReadResult != header_status::Ok) {
        ShowIdentifyFailure(station);
        return Outcome::Failed;
    }
    if (station.header.Info.HeaderCorrupt) {
        ShowDamagedHeader(station);
        return Outcome::Failed;
    }

    ShowIdentity(station);
    w.ErrLine = 2;
    BatteryChangeInquiry(station);
    ShowResult(panel, kSuccess, colours::kGreen);
    w.SavedSerialNumber = station.header.Info.SerialNumber;
    return Outcome::Succeeded;
}

Outcome RestoreCommSteps(Station& station) {
    Panel& panel = station.panel;
    OperatorState& w = station.operatorState;

    ShowResult(panel, "", colours::kWhite);
    panel.setText(TextBox::SN, "");
    panel.setText(TextBox::Status, kAttemptingRestore);
    panel.repaint(TextBox::Status);
    EnableButtons(panel, false);

    // Frames from now on lead with the alternative byte; the switch stays for later operations.
    station.transactions.VT5Mode = true;
    w.ReadResult = ReadTracerHeader(station);
    const bool restored = w.ReadResult == 0;
    if (!restored) {
        panel.setText(TextBox::Status, kNoResponseRestore + kCrLf);
        AppendStatus(panel, kCrLf + kCheckBattery + std::string(kCrLf) + kCrLf + kContactFactory);
        panel.setTimerEnabled(false);
        ShowResult(panel, kFail, colours::kRed);
        panel.setEnabled(Button::RestoreComm, true);
    } else {
        panel.setText(TextBox::Status, kCommRestored);
        panel.setText(TextBox::SN, station.header.Info.SerialNumber);
        ShowResult(panel, kSuccess, colours::kGreen);
    }
    EnableButtons(panel, true);
    return restored ? Outcome::Succeeded : Outcome::Failed;
}
}  // namespace

Outcome IdentifyTracer(Station& station) {
    station.transactions.BeginOperation();
    Outcome outcome = Outcome::Aborted;
    RunWindowHandler(station, kIdentifyProcedure, [&] { outcome = IdentifySteps(station); });
    return outcome;
}

Outcome RestoreComm(Station& station) {
    station.transactions.BeginOperation();
    Outcome outcome = Outcome::Aborted;
    RunWindowHandler(station, kRestoreCommProcedure, [&] { outcome = RestoreCommSteps(station); });
    return outcome;
}
