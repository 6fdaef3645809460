#include "cli/ExitStatus.h"

const std::vector<ExitStatusInfo>& ExitStatuses() {
    static const std::vector<ExitStatusInfo> statuses = {
        {exit_status::kSuccess, "the operation ended in SUCCESS or PASS"},
        {exit_status::kFailed, "it ended otherwise (FAIL, aborted)"},
        {exit_status::kUsage,
         "a usage or settings error, or a firmware file that cannot be loaded; nothing was sent"},
        {exit_status::kNoInterface, "no interface was found"},
        {exit_status::kInterfaceInUse, "the interface is in use by another program"},
        {exit_status::kInterrupted, "interrupted by Ctrl-C (the port is closed first)"},
    };
    return statuses;
}
