#include "cli/FilePaths.h"

#include "base/ErrorLog.h"
#include "control/HexFolderMemory.h"
#include "link/backends/InterfaceSettings.h"
#include "platform/FileLocations.h"
#include "record/ServiceRecord.h"
#include "tracer/BatterySettings.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

namespace {

bool Present(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(file, error));
}

void PrintSettingsFile(std::ostream& out, const FileLocations& files, const char* name) {
    out << name << ": read from ";
    const char* separator = "";
    for (const auto* folder : {&files.userSettings, &files.systemSettings}) {
        if (folder->empty()) continue;
        out << separator << (*folder / name).string();
        separator = ", else ";
    }
    const std::filesystem::path read = files.settingsFolder(name) / name;
    if (Present(read)) {
        out << " (found: " << read.string() << ")\n";
    } else {
        out << " (not there: the defaults apply)\n";
    }
}

}  // namespace

void PrintFileLocations(std::ostream& out, const FileLocations& files) {
    out << "Program: " << files.programFolder.string()
        << (files.installed ? " (installed)\n" : " (portable: every file in this folder)\n");
    PrintSettingsFile(out, files, kInterfaceSettingsFileName);
    PrintSettingsFile(out, files, kBatterySettingsFileName);
    for (const char* written : {kErrorLogFileName, ServiceRecord::kFileName,
                                ServiceRecord::kSimulatedFileName}) {
        if (files.data.empty()) {
            out << written << ": not written (no home folder)\n";
        } else {
            out << written << ": written to " << (files.data / written).string() << "\n";
        }
    }
    // The user's own settings, for a portable copy as well.
    const char* const remembered = HexFolderMemory::kFileName;
    if (files.userConfig.empty()) {
        out << remembered << ": not written (no home folder)\n";
    } else {
        out << remembered << ": written to " << (files.userConfig / remembered).string()
            << " (the window's folder of the last firmware file)\n";
    }
}
