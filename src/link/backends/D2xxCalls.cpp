#include "link/backends/D2xxCalls.h"

#include "link/DriverCall.h"
#include "platform/SharedLibrary.h"

namespace d2xx {

namespace {

// Looks up one exported call by its published name and stores it with its declared type. A
// required call that is not there is added to `missing`; an optional one is left null.
template <typename Fn>
void resolve(const SharedLibrary& library, DriverCall call, Fn& target,
             std::vector<std::string>& missing) {
    const char* name = ExportedCallName(call);
    void* address = library.symbol(name);
    if (address == nullptr) {
        if (!IsOptionalCall(call)) missing.emplace_back(name);
        target = nullptr;
        return;
    }
    target = reinterpret_cast<Fn>(address);
}

}  // namespace

std::vector<std::string> ResolveCalls(const SharedLibrary& library, Calls& calls) {
    std::vector<std::string> missing;
    resolve(library, DriverCall::ListDevicesCount, calls.ListDevices, missing);
    resolve(library, DriverCall::Open, calls.Open, missing);
    resolve(library, DriverCall::Close, calls.Close, missing);
    resolve(library, DriverCall::SetBaudRate, calls.SetBaudRate, missing);
    resolve(library, DriverCall::SetDataCharacteristics, calls.SetDataCharacteristics, missing);
    resolve(library, DriverCall::SetFlowControl, calls.SetFlowControl, missing);
    resolve(library, DriverCall::SetDtr, calls.SetDtr, missing);
    resolve(library, DriverCall::ClrDtr, calls.ClrDtr, missing);
    resolve(library, DriverCall::SetRts, calls.SetRts, missing);
    resolve(library, DriverCall::ClrRts, calls.ClrRts, missing);
    resolve(library, DriverCall::GetModemStatus, calls.GetModemStatus, missing);
    resolve(library, DriverCall::GetQueueStatus, calls.GetQueueStatus, missing);
    resolve(library, DriverCall::Purge, calls.Purge, missing);
    resolve(library, DriverCall::Read, calls.Read, missing);
    resolve(library, DriverCall::Write, calls.Write, missing);
    resolve(library, DriverCall::Reload, calls.Reload, missing);
    resolve(library, DriverCall::Rescan, calls.Rescan, missing);
    resolve(library, DriverCall::SetLatencyTimer, calls.SetLatencyTimer, missing);
    resolve(library, DriverCall::SetTimeouts, calls.SetTimeouts, missing);
    resolve(library, DriverCall::SetVIDPID, calls.SetVIDPID, missing);
    return missing;
}

}  // namespace d2xx
