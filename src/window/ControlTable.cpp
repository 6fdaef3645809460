#include "window/ControlTable.h"

namespace window {

const char* const Caption = "Halvorn  -  VANTO Tracer Firmware Upgrade Utility";
const char* const kTestTimerTag = "0";
const char* const kFontFamily = "MS Sans Serif";

const std::vector<ControlSpec>& Controls() {
    using K = ControlKind;
    static const std::vector<ControlSpec> controls{
        {K::Label, "lblTracerType", 1, "Status", layout::kLabelStatus, std::nullopt, true},
        {K::Label, "lblTracerType", 2, "Result:", layout::kLabelResult, std::nullopt, true},
        {K::SerialBox, "txtSN", 0, "", layout::SN, std::nullopt, true},
        {K::ResultBox, "txtResult", 0, "", layout::Result, std::nullopt, true},
        {K::StatusBox, "txtStatus", 0, "", layout::Status, std::nullopt, true},
        {K::ProgressBar, "progressUpload", 0, "", layout::kProgress, std::nullopt, false},
        {K::CommandButton, "cmdStop", 0, "Identify Tracer", layout::kStop, Button::IdentifyTracer,
         true},
        {K::CommandButton, "cmdUpgradeFirmware", 0, "Upgrade Firmware", layout::UpgradeFirmware,
         Button::UpgradeFirmware, true},
        {K::CommandButton, "cmdRestoreComm", 0, "Restore Comm", layout::RestoreComm,
         Button::RestoreComm, true},
        {K::CommandButton, "cmdTest", 0, "Test Tracer", layout::kTest, Button::TestTracer, true},
        {K::CommandButton, "cmdUSBRefresh", 0, "Refresh USB", layout::USBRefresh,
         Button::RefreshUSB, true},
        {K::CommandButton, "cmdClose", 0, "Exit", layout::Close, Button::Exit, true},
        {K::CommandButton, "cmdRAMWrite", 0, "RAM Write", layout::RAMWrite, Button::RAMWrite,
         false},
    };
    return controls;
}

}  // namespace window
