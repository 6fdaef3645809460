#include "tracer/Startup.h"

#include "base/CodePage.h"
#include "base/Delay.h"
#include "base/FormName.h"
#include "base/Panel.h"
#include "tracer/EnableButtons.h"
#include "tracer/NotConnectedStatus.h"
#include "tracer/Station.h"
#include "tracer/WireFrames.h"
#include "tracer/WindowHandler.h"

#include <string>

namespace {

// The status line of a connected interface follows its description.
const char* const kConnectedSuffix = " Connected.";
// An interface whose description carries the model name is closed before a refresh, so that the
// refresh rediscovers it through the write recovery.
const char* const kModelInInterfaceName = "VANTO";


const char* const kFormLoadName = "Form_Load";
const char* const kRefreshProcedure = "cmdUSBRefresh";
const char* const kRamWriteProcedure = "cmdRAMWrite";

// Shows the connected state: the interface's description in the status box, the idle buttons,
// Refresh USB off.
void ShowConnected(Station& station) {
    Panel& panel = station.panel;
    panel.setText(TextBox::Status, station.link.DeviceDescription[0] + kConnectedSuffix);
    EnableButtons(panel, true);
    panel.setEnabled(Button::RefreshUSB, false);
}

void FormLoadSteps(Station& station) {
    OperatorState& operatorState = station.operatorState;
    Panel& panel = station.panel;
    station.SingleByteCodePage = CodePage::CheckSingleByte();
    InitVT3Battery(station.battery, station.folders.batterySettings, station.log, operatorState.ErrLine);

    station.link.OpenInterface();
    if (station.link.PortOpen[0]) {
        ShowConnected(station);
    } else {
        // Not connected: Refresh USB is the only way on. Exit stays enabled: the window has no
        // close box of its own.
        panel.setText(TextBox::Status, NotConnectedStatus(station.link.Refusal));
        EnableButtons(panel, false);
        panel.setEnabled(Button::RefreshUSB, true);
        panel.setEnabled(Button::Exit, true);
    }

    operatorState.ErrLine = 1;
    operatorState.TestStep = 1;
    station.header.TracerType = kTracerTypeVANTO;
    station.display = DisplaySettings{};
    // The formats show the system's decimal separator in place of their ".".
    station.display.DecimalSeparator = station.SystemDecimalSeparator;

    // Identify Tracer enables these when they apply to the tracer in the cradle.
    panel.setEnabled(Button::UpgradeFirmware, false);
    panel.setEnabled(Button::RestoreComm, false);
}

void RefreshSteps(Station& station) {
    Panel& panel = station.panel;
    D2XX& link = station.link;

    panel.setBusyPointer(true);
    panel.setText(TextBox::Status, "");
    panel.repaint(TextBox::Status);
    Delay(station.clock, 0.25f);

    // A refresh that finds nothing reports it in the status box, not in a message box.
    link.NoDeviceMsgShown = true;
    if (link.DeviceDescription[0].find(kModelInInterfaceName) != std::string::npos) {
        link.CloseAll();
    }

    // Nothing to send: the write only empties the receive queue, and on a closed or missing
    // device its recovery lists, reopens and configures the interface.
    station.buffers.TxLen = 0;
    link.PortOpen[0] = link.WriteFrame(0, WriteOptions());

    if (link.PortOpen[0]) {
        ShowConnected(station);
    } else {
        panel.setText(TextBox::Status, NotConnectedStatus(link.Refusal));
    }
}

Outcome RamWriteSteps(Station& station) {
    BuildRamWriteFrame(station.buffers);
    // The tracer acknowledges with the checksum of an empty payload; the window does not use
    // the result.
    return station.transactions.SendCommand(ExpectedAnswer::Acknowledgement()) == 0 ? Outcome::Succeeded : Outcome::Failed;
}

}  // namespace

void FormLoad(Station& station) {
    station.operatorState.ErrLine = 0;
    // A failure ends start-up where it happens; the window stays open and nothing is shown.
    RunWindowHandler(station, kFormLoadName, [&] { FormLoadSteps(station); });
}

void UnloadWindow(Station& station) { station.link.CloseAll(); }

void ExitProgram(Station& station, const std::function<void()>& afterDevicesClosed) {
    station.link.CloseAll();
    if (afterDevicesClosed) afterDevicesClosed();
    station.panel.endProgram();
}

void RefreshUSB(Station& station) {
    RunWindowHandler(station, kRefreshProcedure, [&] { RefreshSteps(station); });
    station.panel.setBusyPointer(false);
}

Outcome RAMWrite(Station& station) {
    Outcome outcome = Outcome::Aborted;
    RunWindowHandler(station, kRamWriteProcedure, [&] { outcome = RamWriteSteps(station); });
    return outcome;
}
