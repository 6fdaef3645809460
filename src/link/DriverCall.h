#pragma once

#include <string>

// The calls of the driver interface (FtdiDriver), one per method. Fault knobs, call counts and
// the library loader name a call by this enumeration, so a misspelt call does not compile.
enum class DriverCall {
    ListDevicesCount,
    ListDevicesByIndex,
    Open,
    Close,
    SetBaudRate,
    SetDataCharacteristics,
    SetFlowControl,
    SetDtr,
    ClrDtr,
    SetRts,
    ClrRts,
    GetModemStatus,
    GetQueueStatus,
    Purge,
    Read,
    Write,
    Reload,
    Rescan,
    SetLatencyTimer,
    SetTimeouts,
    SetVIDPID,
};

// Every call, in the order above.
inline constexpr DriverCall kDriverCalls[] = {
    DriverCall::ListDevicesCount, DriverCall::ListDevicesByIndex,
    DriverCall::Open,             DriverCall::Close,
    DriverCall::SetBaudRate,      DriverCall::SetDataCharacteristics,
    DriverCall::SetFlowControl,   DriverCall::SetDtr,
    DriverCall::ClrDtr,           DriverCall::SetRts,
    DriverCall::ClrRts,           DriverCall::GetModemStatus,
    DriverCall::GetQueueStatus,   DriverCall::Purge,
    DriverCall::Read,             DriverCall::Write,
    DriverCall::Reload,           DriverCall::Rescan,
    DriverCall::SetLatencyTimer,  DriverCall::SetTimeouts,
    DriverCall::SetVIDPID,
};

// The call's name as the driver interface spells it ("FT_Open", "FT_ListDevicesCount").
const char* DriverCallName(DriverCall call);
// The name the vendor's library exports it under: both listings are "FT_ListDevices".
const char* ExportedCallName(DriverCall call);
// The call named `name` as DriverCallName spells it; false when no call has that name.
bool DriverCallNamed(const std::string& name, DriverCall& call);

// Calls that a driver may lack: the vendor's library has them only on some systems, and a
// driver without one answers it with ft::NOT_SUPPORTED. Nothing depends on them.
bool IsOptionalCall(DriverCall call);
