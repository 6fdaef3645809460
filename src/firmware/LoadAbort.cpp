#include "firmware/LoadAbort.h"

#include "base/LineEnd.h"
#include "base/Panel.h"
#include "tracer/EnableButtons.h"
#include "tracer/Station.h"

namespace {
const char* const kAbortText = "Load New Firmware code procedure aborted.";
const char* const kAbortTitle = "New Firmware Load Abort";
}  // namespace

void BeginFirmwareLoad(Station& station) {
    Panel& panel = station.panel;
    panel.repaintAll();
    panel.setText(TextBox::Status, "");
    station.operatorState.BlocksLoaded = 0;
    station.operatorState.FirmwareLoaded = false;
    panel.setBusyPointer(true);
    panel.setResultColour(colours::kWhite);
    panel.setText(TextBox::Result, "");
}

void EndFirmwareLoad(Station& station) {
    EnableButtons(station.panel, true);
    station.panel.setBusyPointer(false);
}

void AbortFirmwareLoad(Station& station, const std::string& description) {
    // The transfer is over: its bar does not stand under the box.
    station.panel.hideProgress();
    station.panel.showMessage(std::string(kAbortText) + kCrLf + description, kAbortTitle,
                              MsgIcon::Critical, MsgButtons::Ok);
    EndFirmwareLoad(station);
    station.operatorState.FirmwareLoaded = false;
}
