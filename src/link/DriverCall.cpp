#include "link/DriverCall.h"

const char* DriverCallName(DriverCall call) {
    switch (call) {
        case DriverCall::ListDevicesCount: return "FT_ListDevicesCount";
        case DriverCall::ListDevicesByIndex: return "FT_ListDevicesByIndex";
        case DriverCall::Open: return "FT_Open";
        case DriverCall::Close: return "FT_Close";
        case DriverCall::SetBaudRate: return "FT_SetBaudRate";
        case DriverCall::SetDataCharacteristics: return "FT_SetDataCharacteristics";
        case DriverCall::SetFlowControl: return "FT_SetFlowControl";
        case DriverCall::SetDtr: return "FT_SetDtr";
        case DriverCall::ClrDtr: return "FT_ClrDtr";
        case DriverCall::SetRts: return "FT_SetRts";
        case DriverCall::ClrRts: return "FT_ClrRts";
        case DriverCall::GetModemStatus: return "FT_GetModemStatus";
        case DriverCall::GetQueueStatus: return "FT_GetQueueStatus";
        case DriverCall::Purge: return "FT_Purge";
        case DriverCall::Read: return "FT_Read";
        case DriverCall::Write: return "FT_Write";
        case DriverCall::Reload: return "FT_Reload";
        case DriverCall::Rescan: return "FT_Rescan";
        case DriverCall::SetLatencyTimer: return "FT_SetLatencyTimer";
        case DriverCall::SetTimeouts: return "FT_SetTimeouts";
        case DriverCall::SetVIDPID: return "FT_SetVIDPID";
    }
    return "";
}

const char* ExportedCallName(DriverCall call) {
    if (call == DriverCall::ListDevicesCount || call == DriverCall::ListDevicesByIndex) {
        return "FT_ListDevices";
    }
    return DriverCallName(call);
}

bool DriverCallNamed(const std::string& name, DriverCall& call) {
    for (DriverCall candidate : kDriverCalls) {
        if (name == DriverCallName(candidate)) {
            call = candidate;
            return true;
        }
    }
    return false;
}

bool IsOptionalCall(DriverCall call) {
    switch (call) {
        case DriverCall::Reload:
        case DriverCall::Rescan:
        case DriverCall::SetLatencyTimer:
        case DriverCall::SetTimeouts:
        case DriverCall::SetVIDPID:
            return true;
        default:
            return false;
    }
}
