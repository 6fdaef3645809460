#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SharedLibrary;

// Our own declarations of the vendor library's calls that the link uses, written from the
// calls' documented arguments: handles are pointers; statuses, counts and flags are 32-bit
// unsigned on every platform; 32-bit Windows uses the __stdcall convention.
#if defined(_WIN32) && !defined(_WIN64)
#define D2XX_CALLCONV __stdcall
#else
#define D2XX_CALLCONV
#endif

namespace d2xx {

using Handle = void*;
using Status = std::uint32_t;
using Dword = std::uint32_t;
using Ulong = std::uint32_t;
using Word = std::uint16_t;
using Ushort = std::uint16_t;
using Uchar = std::uint8_t;

using ListDevicesFn = Status(D2XX_CALLCONV*)(void* arg1, void* arg2, Dword flags);
using OpenFn = Status(D2XX_CALLCONV*)(int deviceNumber, Handle* handle);
using CloseFn = Status(D2XX_CALLCONV*)(Handle handle);
using SetBaudRateFn = Status(D2XX_CALLCONV*)(Handle handle, Ulong baudRate);
using SetDataCharacteristicsFn = Status(D2XX_CALLCONV*)(Handle handle, Uchar wordLength,
                                                          Uchar stopBits, Uchar parity);
using SetFlowControlFn = Status(D2XX_CALLCONV*)(Handle handle, Ushort flowControl, Uchar xon,
                                                  Uchar xoff);
using LineFn = Status(D2XX_CALLCONV*)(Handle handle);  // FT_SetDtr, FT_ClrDtr, FT_SetRts, FT_ClrRts
using GetModemStatusFn = Status(D2XX_CALLCONV*)(Handle handle, Ulong* modemStatus);
using GetQueueStatusFn = Status(D2XX_CALLCONV*)(Handle handle, Dword* bytesWaiting);
using PurgeFn = Status(D2XX_CALLCONV*)(Handle handle, Ulong mask);
using ReadFn = Status(D2XX_CALLCONV*)(Handle handle, void* buffer, Dword bytesToRead,
                                      Dword* bytesReturned);
using WriteFn = Status(D2XX_CALLCONV*)(Handle handle, void* buffer, Dword bytesToWrite,
                                       Dword* bytesWritten);
using ReloadFn = Status(D2XX_CALLCONV*)(Word vendorId, Word productId);
using RescanFn = Status(D2XX_CALLCONV*)();
using SetLatencyTimerFn = Status(D2XX_CALLCONV*)(Handle handle, Uchar milliseconds);
using SetTimeoutsFn = Status(D2XX_CALLCONV*)(Handle handle, Ulong readTimeout, Ulong writeTimeout);
using SetVidPidFn = Status(D2XX_CALLCONV*)(Dword vendorId, Dword productId);

// The entry points resolved from a loaded library. The optional ones (IsOptionalCall) stay null
// when the library lacks them: FT_Reload and FT_Rescan exist only on Windows, FT_SetVIDPID only
// outside it.
struct Calls {
    ListDevicesFn ListDevices = nullptr;
    OpenFn Open = nullptr;
    CloseFn Close = nullptr;
    SetBaudRateFn SetBaudRate = nullptr;
    SetDataCharacteristicsFn SetDataCharacteristics = nullptr;
    SetFlowControlFn SetFlowControl = nullptr;
    LineFn SetDtr = nullptr;
    LineFn ClrDtr = nullptr;
    LineFn SetRts = nullptr;
    LineFn ClrRts = nullptr;
    GetModemStatusFn GetModemStatus = nullptr;
    GetQueueStatusFn GetQueueStatus = nullptr;
    PurgeFn Purge = nullptr;
    ReadFn Read = nullptr;
    WriteFn Write = nullptr;
    ReloadFn Reload = nullptr;
    RescanFn Rescan = nullptr;
    SetLatencyTimerFn SetLatencyTimer = nullptr;
    SetTimeoutsFn SetTimeouts = nullptr;
    SetVidPidFn SetVIDPID = nullptr;
};

// Resolves every call from `library`. Returns the names of the required calls the library does
// not export (empty when all were found); `calls` is usable only when nothing is missing.
std::vector<std::string> ResolveCalls(const SharedLibrary& library, Calls& calls);

}  // namespace d2xx
