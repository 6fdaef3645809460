#include "link/backends/D2xxCalls.h"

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
    resolve(library, "FT_ListDevices", calls.ListDevices, missing);
    resolve(library, "FT_Open", calls.Open, missing);
    resolve(library, "FT_Close", calls.Close, missing);
    resolve(library, "FT_SetBaudRate", calls.SetBaudRate, missing);
    resolve(library, "FT_SetDataCharacteristics", calls.SetDataCharacteristics, missing);
    resolve(library, "FT_SetFlowControl", calls.SetFlowControl, missing);
    resolve(library, "FT_SetDtr", calls.SetDtr, missing);
    resolve(library, "FT_ClrDtr", calls.ClrDtr, missing);
    resolve(library, "FT_SetRts", calls.SetRts, missing);
    resolve(library, "FT_ClrRts", calls.ClrRts, missing);
    resolve(library, "FT_GetModemStatus", calls.GetModemStatus, missing);
    resolve(library, "FT_GetQueueStatus", calls.GetQueueStatus, missing);
    resolve(library, "FT_Purge", calls.Purge, missing);
    resolve(library, "FT_Read", calls.Read, missing);
    resolve(library, "FT_Write", calls.Write, missing);
    resolve(library, "FT_Reload", calls.Reload, missing);
    resolve(library, "FT_Rescan", calls.Rescan, missing);
    return missing;
}

}  // namespace d2xx
