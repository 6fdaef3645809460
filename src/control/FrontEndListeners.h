#pragma once

#include "base/UtcTime.h"
#include "control/FineTimerGuard.h"
#include "control/HexFolderMemory.h"
#include "control/RecordShippingListener.h"
#include "control/ServiceRecordListener.h"
#include "control/SleepGuard.h"
#include "platform/SleepInhibitor.h"

#include <filesystem>
#include <optional>
#include <string>

class Controller;

// What every front end hangs on its controller, from before its start-up to its end: a row of
// the service record beside the error log for each operation that reached a tracer (in the
// record of simulated runs when the front end runs on the simulated tracer), the computer's
// sleep held off while a test cycle or an upgrade runs, and the system's timer kept fine while
// any operation runs. The window also keeps the folder of the firmware file chosen last
// (rememberHexFolder). With a records database (a connection URI), the real record's new rows
// are shipped to it after each operation; the record of simulated runs never is.
class FrontEndListeners {
public:
    enum class Tracer { Real, Simulated };
    explicit FrontEndListeners(Controller& controller, Tracer tracer = Tracer::Real,
                               const std::string& recordsDatabase = std::string());
    ~FrontEndListeners();
    FrontEndListeners(const FrontEndListeners&) = delete;
    FrontEndListeners& operator=(const FrontEndListeners&) = delete;

    // Keeps the folder of each firmware file an upgrade chose in `settingsFolder`.
    void rememberHexFolder(const std::filesystem::path& settingsFolder);
    // The command line's upgrade identifies the tracer first: that Identify is a row of the
    // service record only when the upgrade goes no further.
    void holdIdentifyForUpgrade() { record_.holdIdentifyForUpgrade(true); }

private:
    Controller& controller_;
    SystemUtcTime utcTime_;
    SleepInhibitor inhibitor_;
    SleepGuard sleep_;
    FineTimerGuard fineTimer_;
    ServiceRecordListener record_;
    std::optional<RecordShippingListener> shipping_;
    std::optional<HexFolderMemory> hexFolder_;
};
