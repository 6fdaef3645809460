#pragma once

#include "firmware/LoadNewFirmware.h"

#include <cstdint>
#include <optional>
#include <string>

struct FirmwareImport;
struct Station;
class TestCycle;

// The operator's "Upgrade Firmware" (cmdUpgradeFirmware). One object lives as long as the
// window: it keeps the file dialog's last choice from one upgrade to the next. After a load that
// completed, it starts a test run on `cycle` and reports how the tracer tested; the cycle must
// outlive this object.
class FirmwareUpgrade {
public:
    FirmwareUpgrade(Station& station, TestCycle& cycle);
    ~FirmwareUpgrade();
    FirmwareUpgrade(const FirmwareUpgrade&) = delete;
    FirmwareUpgrade& operator=(const FirmwareUpgrade&) = delete;

    // Click handler of cmdUpgradeFirmware: file dialog and name check, the whole file read and
    // checked, then (only for a file that will be loaded) memory backup, load mode, the load
    // itself, and the test run that follows a completed load. An unexpected error ends it
    // through its error exit: logged, Upgrade Firmware enabled, the buttons unlocked.
    void Click();

    // The file the dialog starts from next time (empty before the first choice).
    const std::string& fileName() const { return fileName_; }

    // Where the last click ended.
    enum class ClickEnd {
        None,          // no click yet, or it ended through an unexpected error
        Cancelled,     // the operator cancelled the file dialog
        FileRefused,   // no file name, or not a ".HEX" name
        BackupFailed,  // the tracer did not make its memory backup
        NotLoaded,     // the load ended without success
        Loaded,        // the load completed and the test run was started
    };
    ClickEnd lastClickEnd() const { return lastClickEnd_; }
    // What the last load got through.
    const LoadFigures& lastLoad() const { return lastLoad_; }
    // The size and the SHA-256 (hexadecimal) of the file the last click read; nothing and an
    // empty text when it read none.
    std::optional<std::uintmax_t> lastFileLength() const { return lastFileLength_; }
    const std::string& lastFileSha256() const { return lastFileSha256_; }
    // The status as the test run after the last click's load left it, before the upgrade added
    // its advice to a failed one; nothing before that test run ended.
    const std::optional<std::string>& testRunStatus() const { return testRunStatus_; }

private:
    // How a step of the click ended: Next goes on with the next step.
    enum class StepEnd {
        Next,
        Cancelled,        // the file dialog was cancelled
        NoFileName,       // the dialog gave an empty name
        NotHexName,       // the name does not end in ".HEX"
        FileNotAccepted,  // the file was read and refused
        BackupFailed,
        NotLoaded,
        Loaded,
    };

    void ClickSteps();
    // The click's steps in order; each ends the click unless it returns Next.
    void BeginClick();
    StepEnd ChooseFileStep(const std::string& model);
    StepEnd ReadFileStep(const std::string& model, FirmwareImport& image);
    StepEnd LoadStep(const std::string& model, const FirmwareImport& image);
    // Where the click ended: lastClickEnd, the status and the buttons (and the test run that
    // follows a completed load).
    void EndClick(StepEnd end, const std::string& model);
    void StartFollowUpTest();
    // Called by the test run that follows a completed load when it ends.
    void FollowUpTestEnded(bool passed);

    Station& station_;
    TestCycle& cycle_;
    std::string fileName_;
    bool reportFollowUpTest_ = false;
    ClickEnd lastClickEnd_ = ClickEnd::None;
    LoadFigures lastLoad_;
    std::optional<std::uintmax_t> lastFileLength_;
    std::string lastFileSha256_;
    std::optional<std::string> testRunStatus_;
};

// The model name shown in the upgrade's messages for a TracerType ("VANTO" for 3).
std::string ModelName(int tracerType);
