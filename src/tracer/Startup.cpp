#include "tracer/Startup.h"

#include "base/CodePage.h"
#include "base/Delay.h"
#include "base/FormName.h"
#include "base/Panel.h"
#include "tracer/EnableButtons.h"
#include "tracer/Station.h"

#include <exception>
#include <string>

namespace {

// The status line of a connected interface follows its description.
const char* const ConnectedSuffix = " Connected.";
const char* const NoInterfaceStatus = "No Caldrix USB Devices Found!";

// An interface whose description carries the model name is closed before a refresh, so that the
// refresh rediscovers it through the write recovery.
const char* const ModelInInterfaceName = "VANTO";

// The RAM write frame: lead, '!', 'Z', count of frame bytes after the lead, one parameter byte.
constexpr std::size_t RamWriteBufferSize = 6;
constexpr std::uint8_t RamWriteFrame[] = {0xFF, 0x21, 0x5A, 0x04, 0x00};
constexpr std::int32_t RamWriteAckLength = 2;

const char* const FormLoadName = "Form_Load";

// Shows the connected state: the interface's description in the status box, the idle buttons,
// Refresh USB off.
void ShowConnected(Station& station) {
    Panel& panel = station.panel;
    panel.setText(TextBox::Status, station.link.DeviceDescription[0] + ConnectedSuffix);
    EnableButtons(panel, true);
    panel.setEnabled(Button::USBRefresh, false);
}

}  // namespace

void FormLoad(Station& station) {
    OperatorState& window = station.window;
    Panel& panel = station.panel;
    window.ErrLine = 0;
    try {
        station.SingleByteCodePage = CodePage::CheckSingleByte();
        InitVT3Battery(station.battery, station.folders.batterySettings, station.log, window.ErrLine);

        station.link.OpenInterface();
        if (station.link.PortOpen[0]) {
            ShowConnected(station);
        } else {
            // Not connected: Refresh USB is the only way on, Exit included among the disabled.
            panel.setText(TextBox::Status, NoInterfaceStatus);
            EnableButtons(panel, false);
            panel.setEnabled(Button::USBRefresh, true);
        }

        window.ErrLine = 1;
        window.TestStep = 1;
        station.header.TracerType = TracerTypeVANTO;
        station.display = DisplaySettings{};

        // Identify Tracer enables these when they apply to the tracer in the cradle.
        panel.setEnabled(Button::UpgradeFirmware, false);
        panel.setEnabled(Button::RestoreComm, false);
    } catch (const std::exception& e) {
        // Start-up ends where it failed; the window stays open and nothing is shown.
        station.log.LogError(kFormName, FormLoadName, window.ErrLine, e.what());
    }
}

void UnloadWindow(Station& station) { station.link.CloseAll(); }

void ExitProgram(Station& station) {
    station.link.CloseAll();
    station.panel.endProgram();
}

void RefreshUSB(Station& station) {
    Panel& panel = station.panel;
    D2XX& link = station.link;

    panel.setBusyPointer(true);
    panel.setText(TextBox::Status, "");
    panel.repaint(TextBox::Status);
    Delay(station.clock, 0.25f);

    // A refresh that finds nothing reports it in the status box, not in a message box.
    link.NoDeviceMsgShown = true;
    if (link.DeviceDescription[0].find(ModelInInterfaceName) != std::string::npos) {
        link.CloseAll();
    }

    // Nothing to send: the write only empties the receive queue, and on a closed or missing
    // device its recovery lists, reopens and configures the interface.
    station.buffers.TxLen = 0;
    link.PortOpen[0] = link.WriteFrame(0, true, false, false);

    if (link.PortOpen[0]) {
        ShowConnected(station);
    } else {
        panel.setText(TextBox::Status, NoInterfaceStatus);
    }
    panel.setBusyPointer(false);
}

Outcome RAMWrite(Station& station) {
    FrameBuffers& buffers = station.buffers;
    buffers.resetTx(RamWriteBufferSize);
    for (std::size_t i = 0; i < sizeof RamWriteFrame; ++i) buffers.TxBuf[i] = RamWriteFrame[i];
    buffers.TxLen = static_cast<std::int32_t>(sizeof RamWriteFrame);
    buffers.RxLen = RamWriteAckLength;
    // The tracer acknowledges with the checksum of an empty payload; the window does not use
    // the result.
    return station.transactions.SendCommand(false) == 0 ? Outcome::Succeeded : Outcome::Failed;
}
