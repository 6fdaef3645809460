/*
 * Holds the window's texts and its control table, and builds the captions in which '&' marks the
 * access key. Controls() hands out one shared list of rows; a toolkit creates its controls from
 * those rows and can pass a single row to MarkedCaption for the text of a button.
 */
#include "window/ControlTable.h"

#include <cctype>

namespace window {

const char* const Caption = "Halvorn  -  VANTO Tracer Firmware Upgrade Utility";
const char* const kTestTimerTag = "0";
const char* const kFontFamily = "MS Sans Serif";

const std::vector<ControlSpec>& Controls() {
    using K = ControlKind;
    using B = Button;
    // Built on the first call and const from then on, so a pointer to a row, such as Placed::spec,
    // stays valid. Rows that leave out the last value get access key 0.
    static const std::vector<ControlSpec> controls{
        {K::Label, "lblTracerType", 1, "Status", layout::kLabelStatus, std::nullopt, true,
         "Status"},
        {K::Label, "lblTracerType", 2, "Result:", layout::kLabelResult, std::nullopt, true,
         "Result:"},
        {K::SerialBox, "txtSN", 0, "", layout::SN, std::nullopt, true, "Serial number"},
        {K::ResultBox, "txtResult", 0, "", layout::Result, std::nullopt, true, "Result"},
        {K::StatusBox, "txtStatus", 0, "", layout::Status, std::nullopt, true, "Status log"},
        {K::ProgressBar, "progressUpload", 0, "", layout::kProgress, std::nullopt, false,
         "Upload progress"},
        {K::CommandButton, "cmdStop", 0, "Identify Tracer", layout::kStop, B::IdentifyTracer, true,
         "Identify Tracer", 'I'},
        {K::CommandButton, "cmdUpgradeFirmware", 0, "Upgrade Firmware", layout::UpgradeFirmware,
         B::UpgradeFirmware, true, "Upgrade Firmware", 'U'},
        {K::CommandButton, "cmdRestoreComm", 0, "Restore Comm", layout::RestoreComm,
         B::RestoreComm, true, "Restore Comm", 'R'},
        {K::CommandButton, "cmdTest", 0, "Test Tracer", layout::kTest, B::TestTracer, true,
         "Test Tracer", 'T'},
        {K::CommandButton, "cmdUSBRefresh", 0, "Refresh USB", layout::USBRefresh, B::RefreshUSB,
         true, "Refresh USB", 'f'},
        {K::CommandButton, "cmdClose", 0, "Exit", layout::Close, B::Exit, true, "Exit", 'x'},
        {K::CommandButton, "cmdRAMWrite", 0, "RAM Write", layout::RAMWrite, B::RAMWrite, false,
         "RAM Write"},
    };
    return controls;
}

std::string MarkedCaption(const ControlSpec& spec) {
    std::string marked;
    // A key of 0 counts as already marked, so the loop then only doubles ampersands.
    bool keyMarked = spec.accessKey == 0;
    for (const char* c = spec.caption; *c; ++c) {
        if (*c == '&') {
            marked += "&&";
            continue;
        }
        // The match is case-sensitive and only the first one is marked: 'f' turns "Refresh USB"
        // into "Re&fresh USB". A key that does not occur leaves the caption unmarked.
        if (!keyMarked && *c == spec.accessKey) {
            marked += '&';
            keyMarked = true;
        }
        marked += *c;
    }
    return marked;
}

}  // namespace window
