#pragma once

#include "base/UtcTime.h"
#include "control/HexFolderMemory.h"
#include "control/ServiceRecordListener.h"
#include "control/SleepGuard.h"
#include "platform/SleepInhibitor.h"

#include <filesystem>
#include <optional>

class Controller;

// What every front end hangs on its controller, from before its start-up to its end: a row of
// the service record beside the error log for each operation that reached a tracer (in the
// record of simulated runs when the front end runs on the simulated tracer), and the
// computer's sleep held off while a test cycle or an upgrade runs. The window also keeps the
// folder of the firmware file chosen last (rememberHexFolder).
class FrontEndListeners {
public:
    enum class Tracer { Real, Simulated };
    explicit FrontEndListeners(Controller& controller, Tracer tracer = Tracer::Real);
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
    ServiceRecordListener record_;
    std::optional<HexFolderMemory> hexFolder_;
};
