#include "platform/FineTimer.h"

#include <windows.h>

namespace {
using TimePeriodCall = UINT(WINAPI*)(UINT);
constexpr UINT kTickMs = 1;
constexpr UINT kGranted = 0;  // TIMERR_NOERROR

// timeBeginPeriod and timeEndPeriod of the system's winmm.dll, loaded once from the system
// folder (at run time, so that the programs import no DLL beyond the ones they always need).
struct TimePeriodCalls {
    TimePeriodCall begin = nullptr;
    TimePeriodCall end = nullptr;
};

TimePeriodCall Find(HMODULE module, const char* name) {
    return reinterpret_cast<TimePeriodCall>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const TimePeriodCalls& Calls() {
    static const TimePeriodCalls calls = [] {
        TimePeriodCalls found;
        HMODULE winmm = ::LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (winmm != nullptr) {
            found.begin = Find(winmm, "timeBeginPeriod");
            found.end = Find(winmm, "timeEndPeriod");
        }
        return found;
    }();
    return calls;
}
}  // namespace

FineTimer::FineTimer() {
    const TimePeriodCalls& calls = Calls();
    raised_ = calls.begin != nullptr && calls.end != nullptr && calls.begin(kTickMs) == kGranted;
}

FineTimer::~FineTimer() {
    if (raised_) Calls().end(kTickMs);
}
