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

const char* const IdentifyProcedure = "cmdStop";
const char* const RestoreCommProcedure = "cmdRestoreComm";

// Identify Tracer.
const std::string LookingForTracer = "Looking for a Tracer ...";
const std::string NoResponse = "No Response from Tracer.";
const std::string WrongTypeOrComm =
    "Tracer is either the wrong type or has communication problems.";
const std::string OnlyVanto = "This utility only supports VANTO tracer type with new electronics.";
const std::string TryRestoreComm1 =
    "If the tracer is of correct type, and there is a communcation problem, ";
const std::string TryRestoreComm2 =
    "you can attempt to restore communication in the Tracer by clicking on the 'Restore Comm' "
    "button.";
const std::string TracerIdentified = "Tracer Identified.";
const std::string BatteryRemainingLabel = "Battery Remaining: ";
const std::string PercentSuffix = " %";
const std::string FirmwareRevisionLabel = "Firmware Revision: ";
const std::string NoUpgradeNeeded = "This tracer does not require a firmware upgrade.";
const std::string BatteryResetCommFail = "Battery Reset Comm Fail; Aborting Test.";
const std::string BatteryResetDepassivation =
    "Battery Reset Success;  Depassivation procedure initiated.";
const std::string SetTracerAside = "Please set tracer aside for a few minutes.";
const std::string BatteryResetSuccess = "Battery Reset Success.";
// Serial numbers starting with this get the short success line, without the depassivation note.
const std::string RepairedPrefix = "REP";

// Restore Comm.
const std::string AttemptingRestore = "Attempting to restore communication in Tracer...";
const std::string NoResponseRestore = "No Response from Tracer.  ";
const std::string CheckBattery = "Please check the battery condition and try again.";
const std::string ContactFactory =
    "If problem still persists after several attempts to restore communication, please contact "
    "factory for repair.";
const std::string CommRestored = "Communication restored successfully.";

const std::string Success = "SUCCESS";
const std::string Fail = "FAIL";

constexpr float IdentifyRetryWait = 0.5f;
constexpr float BatteryResetRetryWait = 2.0f;
constexpr std::int16_t StatusByteResetBit = 127;  // above this the tracer has reset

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
    return CodePage::Encode(first.substr(begin, end - begin + 1)) == RepairedPrefix;
}

void ShowIdentifyFailure(Station& station) {
    Panel& panel = station.panel;
    panel.setText(TextBox::Status, NoResponse + kCrLf);
    AppendStatus(panel, kCrLf + WrongTypeOrComm + kCrLf);
    AppendStatus(panel, kCrLf + OnlyVanto + kCrLf);
    AppendStatus(panel, kCrLf + TryRestoreComm1 + kCrLf + TryRestoreComm2);
    panel.setTimerEnabled(false);
    panel.setEnabled(Button::Exit, true);
    panel.setEnabled(Button::TestTracer, true);
    panel.setEnabled(Button::RestoreComm, true);
    panel.setFocus(Button::IdentifyTracer);
    ShowResult(panel, Fail, colours::Red);
}

void ShowIdentity(Station& station) {
    Panel& panel = station.panel;
    const TracerInfo& info = station.header.Info;
    panel.setText(TextBox::SN, info.SerialNumber);
    panel.setText(TextBox::Status, TracerIdentified + kCrLf + BatteryRemainingLabel +
                                       FormatFixed(info.BatteryRemaining, 1,
                                                   station.display.DecimalSeparator) +
                                       PercentSuffix +
                                       kCrLf + FirmwareRevisionLabel + info.FirmwareRevision + kCrLf);
    if (station.transactions.VT5Mode) {
        panel.setEnabled(Button::UpgradeFirmware, true);
    } else {
        AppendStatus(panel, kCrLf + NoUpgradeNeeded);
    }
    panel.repaint(TextBox::Status);
}

// Asks about a new battery when a tracer seen for the first time reports a reset, and resets
// its battery bookkeeping on Yes. Right after a firmware load the tracer has reset because of
// the load, so nothing is asked.
void BatteryChangeInquiry(Station& station) {
    Panel& panel = station.panel;
    OperatorState& w = station.window;
    const TracerInfo& info = station.header.Info;

    if (info.SerialNumber == w.SavedSerialNumber || w.FirmwareLoaded) {
        w.FirmwareLoaded = false;
        return;
    }
    bool newBattery = false;
    if (info.StatusByte > StatusByteResetBit) newBattery = AskNewBattery(panel, info.SerialNumber);
    w.ErrLine = 3;
    if (!newBattery) return;

    std::int16_t status = BatteryVT3Reset(station);
    if (status == battery_reset_status::NoAnswer) {
        Delay(station.clock, BatteryResetRetryWait);
        status = BatteryVT3Reset(station);
    }
    if (status != battery_reset_status::Done) {
        AppendStatus(panel, kCrLf + BatteryResetCommFail);
    } else if (!IsRepairedTracer(info.SerialNumber)) {
        AppendStatus(panel, std::string(kCrLf) + kCrLf + BatteryResetDepassivation);
        AppendStatus(panel, kCrLf + SetTracerAside);
    } else {
        AppendStatus(panel, std::string(kCrLf) + kCrLf + BatteryResetSuccess);
    }
}

Outcome IdentifySteps(Station& station) {
    Panel& panel = station.panel;
    OperatorState& w = station.window;

    station.link.NoDeviceMsgShown = false;
    w.ErrLine = 0;
    panel.setEnabled(Button::RestoreComm, false);
    panel.setEnabled(Button::UpgradeFirmware, false);
    ShowResult(panel, "", colours::White);
    panel.setText(TextBox::Status, LookingForTracer);
    panel.repaint(TextBox::Status);
    panel.setText(TextBox::SN, "");
    panel.repaint(TextBox::SN);
    w.ErrLine = 1;

    w.ReadResult = ReadTracerHeader(station);
    if (w.ReadResult != header_status::Ok) {
        Delay(station.clock, IdentifyRetryWait);
        w.ReadResult = ReadTracerHeader(station);
    }
    if (w.ReadResult != header_status::Ok) {
        ShowIdentifyFailure(station);
        return Outcome::Failed;
    }

    ShowIdentity(station);
    w.ErrLine = 2;
    BatteryChangeInquiry(station);
    ShowResult(panel, Success, colours::Green);
    w.SavedSerialNumber = station.header.Info.SerialNumber;
    return Outcome::Succeeded;
}

Outcome RestoreCommSteps(Station& station) {
    Panel& panel = station.panel;
    OperatorState& w = station.window;

    ShowResult(panel, "", colours::White);
    panel.setText(TextBox::SN, "");
    panel.setText(TextBox::Status, AttemptingRestore);
    panel.repaint(TextBox::Status);
    EnableButtons(panel, false);

    // Frames from now on lead with the alternative byte; the switch stays for later operations.
    station.transactions.VT5Mode = true;
    w.ReadResult = ReadTracerHeader(station);
    const bool restored = w.ReadResult == 0;
    if (!restored) {
        panel.setText(TextBox::Status, NoResponseRestore + kCrLf);
        AppendStatus(panel, kCrLf + CheckBattery + std::string(kCrLf) + kCrLf + ContactFactory);
        panel.setTimerEnabled(false);
        ShowResult(panel, Fail, colours::Red);
        panel.setEnabled(Button::RestoreComm, true);
    } else {
        panel.setText(TextBox::Status, CommRestored);
        panel.setText(TextBox::SN, station.header.Info.SerialNumber);
        ShowResult(panel, Success, colours::Green);
    }
    EnableButtons(panel, true);
    return restored ? Outcome::Succeeded : Outcome::Failed;
}
}  // namespace

Outcome IdentifyTracer(Station& station) {
    station.transactions.BeginOperation();
    Outcome outcome = Outcome::Aborted;
    RunWindowHandler(station, IdentifyProcedure, [&] { outcome = IdentifySteps(station); });
    return outcome;
}

Outcome RestoreComm(Station& station) {
    station.transactions.BeginOperation();
    Outcome outcome = Outcome::Aborted;
    RunWindowHandler(station, RestoreCommProcedure, [&] { outcome = RestoreCommSteps(station); });
    return outcome;
}
