#include "firmware/FirmwareUpgrade.h"

#include "base/CaughtError.h"
#include "base/Delay.h"
#include "base/FormName.h"
#include "base/LineEnd.h"
#include "base/Panel.h"
#include "firmware/FirmwareFileCheck.h"
#include "firmware/HexImport.h"
#include "firmware/LoadMode.h"
#include "firmware/LoadNewFirmware.h"
#include "testcycle/TestCycle.h"
#include "tracer/BackupCommand.h"
#include "tracer/EnableButtons.h"
#include "tracer/Station.h"
#include "tracer/WindowHandler.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace {
const char* const kVantoModel = "VANTO";
const char* const kFilterAfterModel = " Firmware (*.hex*)";
const char* const kFilterPattern = "*.hex";
const char* const kFirstDialogName = "*.hex";  // in the program's folder
const char* const kCanceled = "Firmware upgrade canceled by user.";
const char* const kHexExtension = ".HEX";
const char* const kInvalidBefore = "File is not a valid ";
const char* const kInvalidAfter = " microprocessor firmware file.";
const char* const kInvalidTitle = "Error: Invalid File";
const char* const kBackupFailed = "Tracer memory backup FAILED!  Firmware Load aborted!";
const char* const kBackupDone = "Tracer memory backup SUCCESSFUL!";
const char* const kNotLoaded = "Firmware did not load successfully.  Please try again.";
const char* const kNothingSent = "Nothing was sent to the tracer.";
const char* const kTestFailed[] = {
    "Tracer did not test successfully after firmware load.",
    "You can manually test the tracer again to see if the new Revsion loaded.",
    "You can try loading again if desired.",
    "If the battery is old, replacing it",
    "may help stabilize communications.",
};

const char* const kFail = "FAIL";

constexpr float kBeforeTest = 0.5f;

const char* const kClickProcedure = "cmdUpgradeFirmware";

// An upgrade that ended without success says so where every verdict is shown.
void ShowFail(Panel& panel) {
    panel.setResultColour(colours::kRed);
    panel.setText(TextBox::Result, kFail);
}

// The name check: the last four characters, after four blanks in front, read ".HEX" in any case.
bool HasHexExtension(const std::string& fileName) {
    std::string tail = ("    " + fileName);
    tail = tail.substr(tail.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return tail == kHexExtension;
}
}  // namespace

std::string ModelName(int tracerType) {
    return tracerType == kTracerTypeVANTO ? kVantoModel : "";
}

FirmwareUpgrade::FirmwareUpgrade(Station& station, TestCycle& cycle)
    : station_(station), cycle_(cycle) {}

FirmwareUpgrade::~FirmwareUpgrade() {
    if (reportFollowUpTest_) cycle_.setCycleEndedHandler({});
}

void FirmwareUpgrade::Click() {
    try {
        ClickSteps();
    } catch (...) {
        const std::string description = CaughtErrorText();
        Panel& panel = station_.panel;
        // The handler's error exit; each part is done even when another fails.
        const std::function<void()> parts[] = {
            [&] { panel.setEnabled(Button::UpgradeFirmware, true); },
            [&] { ShowFail(panel); },
            [&] { EnableButtons(panel, true); },
            [&] { panel.setBusyPointer(false); },
            [&] { station_.log.LogError(kFormName, kClickProcedure, 0, description); },
        };
        for (const auto& part : parts) {
            try {
                part();
            } catch (...) {
                // What this part could not do is lost.
            }
        }
    }
}

void FirmwareUpgrade::ClickSteps() {
    const std::string model = ModelName(station_.header.TracerType);
    BeginClick();
    FirmwareImport image;
    StepEnd end = ChooseFileStep(model);
    if (end == StepEnd::Next) end = ReadFileStep(model, image);
    if (end == StepEnd::Next) end = LoadStep(model, image);
    EndClick(end, model);
}

void FirmwareUpgrade::BeginClick() {
    Panel& panel = station_.panel;
    lastClickEnd_ = ClickEnd::None;
    lastLoad_ = LoadFigures{};
    lastFileLength_.reset();
    lastFileSha256_.clear();
    testRunStatus_.reset();
    station_.transactions.BeginOperation();
    // A test run that never ended (its timer stopped by an unexpected failure) is not reported
    // any more once the operator upgrades again.
    if (reportFollowUpTest_) {
        reportFollowUpTest_ = false;
        cycle_.setCycleEndedHandler({});
    }
    // A test run started just before (its first step comes 1.05 s after the click) must not
    // send its frames in the middle of the upload.
    panel.setTimerEnabled(false);
    EnableButtons(panel, false);
    panel.setEnabled(Button::UpgradeFirmware, false);
    // The verdict of the operation before must not stand beside this one's texts (a cancelled
    // dialog, a refused file, the backup).
    panel.setResultColour(colours::kWhite);
    panel.setText(TextBox::Result, "");
}

FirmwareUpgrade::StepEnd FirmwareUpgrade::ChooseFileStep(const std::string& model) {
    Panel& panel = station_.panel;
    FileDialogRequest request;
    request.filterDescription = model + kFilterAfterModel;
    request.filterPattern = kFilterPattern;
    // The folder and the wildcard name are joined with the system's own separator.
    request.fileName =
        fileName_.empty() ? (station_.folders.program / kFirstDialogName).u8string() : fileName_;
    const std::optional<std::string> choice = panel.chooseFile(request);
    if (!choice) return StepEnd::Cancelled;
    fileName_ = *choice;

    panel.setText(TextBox::Status, "");
    if (fileName_.empty()) return StepEnd::NoFileName;
    if (!HasHexExtension(fileName_)) return StepEnd::NotHexName;
    return StepEnd::Next;
}

FirmwareUpgrade::StepEnd FirmwareUpgrade::ReadFileStep(const std::string& model,
                                                       FirmwareImport& image) {
    // The whole file is read and checked first: a file that will not be loaded leaves the
    // tracer as it is.
    const bool accepted = CheckFirmwareFile(station_, fileName_, model, image);
    if (!image.FileSha256.empty()) {
        lastFileLength_ = image.FileLength;
        lastFileSha256_ = image.FileSha256;
    }
    return accepted ? StepEnd::Next : StepEnd::FileNotAccepted;
}

FirmwareUpgrade::StepEnd FirmwareUpgrade::LoadStep(const std::string& model,
                                                   const FirmwareImport& image) {
    Panel& panel = station_.panel;
    // The tracer keeps a copy of its memory before anything of the load is sent.
    if (!SendBackupCommand(station_.transactions, station_.header.Info.FirmwareRevision,
                           BackupRequest::Make())) {
        return StepEnd::BackupFailed;
    }
    panel.setText(TextBox::Status, kBackupDone);
    if (station_.header.TracerType == kTracerTypeVANTO) PrepareFirmwareLoad(station_);
    panel.setText(TextBox::SN, station_.operatorState.SavedSerialNumber);

    lastLoad_ = LoadNewFirmware(station_, image, fileName_, model);
    return station_.operatorState.FirmwareLoaded ? StepEnd::Loaded : StepEnd::NotLoaded;
}

void FirmwareUpgrade::EndClick(StepEnd end, const std::string& model) {
    Panel& panel = station_.panel;
    switch (end) {
        case StepEnd::Next:
            break;
        case StepEnd::Cancelled:
            lastClickEnd_ = ClickEnd::Cancelled;
            panel.setText(TextBox::Status, kCanceled);
            panel.setEnabled(Button::UpgradeFirmware, true);
            break;
        case StepEnd::NoFileName:
            lastClickEnd_ = ClickEnd::FileRefused;
            break;
        case StepEnd::NotHexName:
            lastClickEnd_ = ClickEnd::FileRefused;
            panel.showMessage(kInvalidBefore + model + kInvalidAfter, kInvalidTitle,
                              MsgIcon::Critical, MsgButtons::Ok);
            break;
        case StepEnd::FileNotAccepted:
            lastClickEnd_ = ClickEnd::FileRefused;
            panel.setText(TextBox::Status, std::string(kNotLoaded) + kCrLf + kNothingSent);
            panel.setEnabled(Button::UpgradeFirmware, true);
            break;
        case StepEnd::BackupFailed:
            lastClickEnd_ = ClickEnd::BackupFailed;
            panel.setText(TextBox::Status, kBackupFailed);
            break;
        case StepEnd::NotLoaded:
            lastClickEnd_ = ClickEnd::NotLoaded;
            panel.setText(TextBox::Status, kNotLoaded);
            panel.setEnabled(Button::UpgradeFirmware, true);
            break;
        case StepEnd::Loaded:
            lastClickEnd_ = ClickEnd::Loaded;
            StartFollowUpTest();
            panel.setEnabled(Button::UpgradeFirmware, false);
            break;
    }
    if (lastClickEnd_ != ClickEnd::Cancelled && lastClickEnd_ != ClickEnd::Loaded) ShowFail(panel);
    EnableButtons(panel, true);
}

void FirmwareUpgrade::StartFollowUpTest() {
    Delay(station_.clock, kBeforeTest);
    cycle_.StartClick();
    reportFollowUpTest_ = true;
    cycle_.setCycleEndedHandler([this](bool passed) { FollowUpTestEnded(passed); });
}

void FirmwareUpgrade::FollowUpTestEnded(bool passed) {
    // Only the first test run after the load is reported; later runs are the operator's own.
    reportFollowUpTest_ = false;
    cycle_.setCycleEndedHandler({});
    testRunStatus_ = station_.panel.text(TextBox::Status);
    if (passed) {
        station_.operatorState.FirmwareLoaded = false;
        return;
    }
    Panel& panel = station_.panel;
    std::string status = panel.text(TextBox::Status);
    // The lines go under the test's own lines.
    const bool endsWithLineEnd =
        status.size() >= 2 && status.compare(status.size() - 2, 2, kCrLf) == 0;
    if (!status.empty() && !endsWithLineEnd) status += kCrLf;
    for (const char* line : kTestFailed) status += std::string(line) + kCrLf;
    panel.setText(TextBox::Status, status);
    panel.repaint(TextBox::Status);
}
