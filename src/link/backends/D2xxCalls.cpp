#include "link/backends/D2xxCalls.h"

#include "link/DriverCall.h"
#include "link/backends/SharedLibrary.h"

namespace d2xx {

namespace {

// Looks up one exported call by its published name and stores it with its declared type.
template <typename Fn>
void resolve(const SharedLibrary& library, const char* name, Fn& target,
             std::vector<std::string>& missing) {
    void* address = library.symbol(name);
    if (address == nullptr) {
        missing.emplace_back(name);
        target = nullptr;
        return;
    }
    target = reinterpret_cast<Fn>(address);
}

}  // namespace

std::vector<std::string> ResolveCalls(const SharedLibrary& library, Calls& calls) {
    std::vector<std::string> missing;
    resolve(library, ExportedCallName(DriverCall::ListDevicesCount), calls.ListDevices, missing);
    resolve(library, ExportedCallName(DriverCall::Open), calls.Open, missing);
    resolve(library, ExportedCallName(DriverCall::Close), calls.Close, missing);
    resolve(library, ExportedCallName(DriverCall::SetBaudRate), calls.SetBaudRate, missing);
    resolve(library, ExportedCallName(DriverCall::SetDataCharacteristics),
            calls.SetDataCharacteristics, missing);
    resolve(library, ExportedCallName(DriverCall::SetFlowControl), calls.SetFlowControl, missing);
    resolve(library, ExportedCallName(DriverCall::SetDtr), calls.SetDtr, missing);
    resolve(library, ExportedCallName(DriverCall::ClrDtr), calls.ClrDtr, missing);
    resolve(library, ExportedCallName(DriverCall::SetRts), calls.SetRts, missing);
    resolve(library, ExportedCallName(DriverCall::ClrRts), calls.ClrRts, missing);
    resolve(library, ExportedCallName(DriverCall::GetModemStatus), calls.GetModemStatus, missing);
    resolve(library, ExportedCallName(DriverCall::GetQueueStatus), calls.GetQueueStatus, missing);
    resolve(library, ExportedCallName(DriverCall::Purge), calls.Purge, missing);
    resolve(library, ExportedCallName(DriverCall::Read), calls.Read, missing);
    resolve(library, ExportedCallName(DriverCall::Write), calls.Write, missing);
    resolve(library, ExportedCallName(DriverCall::Reload), calls.Reload, missing);
    resolve(library, ExportedCallName(DriverCall::Rescan), calls.Rescan, missing);
    return missing;
}

}  // namespace d2xx
