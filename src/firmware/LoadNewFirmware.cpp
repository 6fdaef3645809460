#include "firmware/LoadNewFirmware.h"

#include "base/CaughtError.h"
#include "base/Delay.h"
#include "base/Panel.h"
#include "base/StatusBox.h"
#include "firmware/BlockUpload.h"
#include "firmware/HexImport.h"
#include "firmware/LoadAbort.h"
#include "firmware/ReadBackVerify.h"
#include "firmware/RebootNewFirmware.h"
#include "tracer/Station.h"
#include "tracer/WireFrames.h"

namespace {
const char* const kImporting = "Importing and Parsing new Firmware File: ";
const char* const kFileLength = "New File length: ";
const char* const kBytes = " bytes.";
const char* const kImported = "File Imported. Total new firmware bytes = ";
const char* const kBeginUpload = "Begining Firmware Upload";
const char* const kLoadedBefore = "New ";
const char* const kLoadedAfter = " Firmware has been loaded. ";
const char* const kVerifying = "Verifying Code...";
const char* const kNotVerified = "Firmware did not verify properly.";
const char* const kTryAgain = "You can try again if desired.";
const char* const kBatteryOld = "If the battery is old, replacing it";
const char* const kStabilize = "may help stabilize communications.";
const char* const kVerifiedOk = " Firmware verified OK.";
const char* const kRebooting = "Re-Booting Tracer";
const char* const kCompleted = "New Firmware Load Completed Sucessfully!";
const char* const kNoReboot = "Tracer did not reboot properly.";
const char* const kTestToSee = "You can test the tracer to see if the new Revsion loaded.";
const char* const kTryLoadingAgain = "You can try loading again if desired.";
const char* const kSuccess = "SUCCESS";

constexpr float kLineSettle = 0.02f;
constexpr float kAfterImportingLine = 0.5f;
constexpr float kAfterImportedLine = 1.0f;
constexpr float kAfterVerifiedLine = 1.0f;
constexpr float kAfterRebootingLine = 1.0f;

// Hides the progress indicator when the load ends, however it ends.
struct ProgressHider {
    Panel& panel;
    ~ProgressHider() {
        try {
            panel.hideProgress();
        } catch (...) {
            // The indicator stays; the load's end must not fail because of it.
        }
    }
};

void SetStatus(Panel& panel, const std::string& text) {
    panel.setText(TextBox::Status, text);
    panel.repaint(TextBox::Status);
}

void AppendAndShow(Panel& panel, const std::string& text) {
    AppendStatus(panel, text);
    panel.repaint(TextBox::Status);
}

void StartLoad(Station& station) {
    BeginFirmwareLoad(station);
    PortLineState& lines = station.link.PortLines[0];
    if (!lines.DTR) {
        lines.DTR = true;
        station.link.SetControlLines(0);  // a line that cannot be set shows up as silence later
        Delay(station.clock, kLineSettle);
    }
}

// The import's report, now that the tracer is ready for the image.
void ReportImport(Station& station, const FirmwareImport& image, const std::string& fileName) {
    Panel& panel = station.panel;
    SetStatus(panel, kImporting + fileName + kCrLf + kFileLength +
                         std::to_string(image.FileLength) + kBytes);
    Delay(station.clock, kAfterImportingLine);
    SetStatus(panel, kImported + std::to_string(image.ImageLength) + kCrLf + kBeginUpload);
    Delay(station.clock, kAfterImportedLine);
}

void ReportNotVerified(Station& station) {
    Panel& panel = station.panel;
    panel.setText(TextBox::Status, std::string(kNotVerified) + kCrLf);
    AppendAndShow(panel, std::string(kTryAgain) + kCrLf + kBatteryOld + kCrLf + kStabilize + kCrLf);
    EndFirmwareLoad(station);
}

void ReportCompleted(Station& station) {
    Panel& panel = station.panel;
    panel.setText(TextBox::SN, station.operatorState.SavedSerialNumber);
    SetStatus(panel, kCompleted);
    panel.setEnabled(Button::UpgradeFirmware, false);
    panel.setText(TextBox::Result, kSuccess);
    panel.setResultColour(colours::kGreen);
    EndFirmwareLoad(station);
    station.operatorState.FirmwareLoaded = true;
}

void ReportNoReboot(Station& station) {
    Panel& panel = station.panel;
    panel.setText(TextBox::Status, std::string(kNoReboot) + kCrLf);
    AppendAndShow(panel, std::string(kTestToSee) + kCrLf + kTryLoadingAgain + kCrLf + kBatteryOld +
                            kCrLf + kStabilize + kCrLf);
    EndFirmwareLoad(station);
}

// The load's steps; `figures` is kept up to date as they go, so that an error exit still
// reports how far the load got.
void LoadSteps(Station& station, const FirmwareImport& image, const std::string& fileName,
               const std::string& modelName, LoadFigures& figures) {
    Panel& panel = station.panel;
    StartLoad(station);
    ReportImport(station, image, fileName);
    // The upload goes on until it is past the end of the image: one block more than fit in it.
    figures.blocksInImage = image.ImageLength / wire::kBlockSize + 1;

    ProgressHider hideProgress{panel};
    const UploadResult upload = UploadFirmwareBlocks(station, image);
    figures.blocksAcknowledged = station.operatorState.BlocksLoaded;
    if (!upload.uploaded) {
        AbortFirmwareLoad(station, upload.abortDescription);
        return;
    }

    SetStatus(panel, kLoadedBefore + modelName + kLoadedAfter + kCrLf + kVerifying);
    const bool verified = VerifyFirmware(station, image);
    // The transfers are over: the reboot and its boxes follow without the bar.
    panel.hideProgress();
    if (!verified) {
        ReportNotVerified(station);
        return;
    }

    SetStatus(panel, modelName + kVerifiedOk + kCrLf);
    Delay(station.clock, kAfterVerifiedLine);
    AppendAndShow(panel, kRebooting);
    Delay(station.clock, kAfterRebootingLine);
    RebootNewFirmware(station);

    if (station.operatorState.BlocksLoaded == 0) {
        ReportCompleted(station);
    } else {
        ReportNoReboot(station);
    }
}
}  // namespace

LoadFigures LoadNewFirmware(Station& station, const FirmwareImport& image,
                            const std::string& fileName, const std::string& modelName) {
    LoadFigures figures;
    try {
        LoadSteps(station, image, fileName, modelName, figures);
    } catch (...) {
        // The error exit of the load. A failure inside it ends it where it happens: nothing may
        // leave the load.
        station.operatorState.FirmwareLoaded = false;
        try {
            AbortFirmwareLoad(station, CaughtErrorText());
        } catch (...) {
        }
    }
    return figures;
}
