#pragma once

#include "control/Operation.h"

#include <filesystem>

// The folder of the firmware file chosen last, kept between runs of the window in a small
// settings file, so that the file dialog opens there the next time.
class HexFolderMemory : public OperationListener {
public:
    static constexpr const char* kFileName = "Upgrade.ini";

    // `settingsFolder` holds the settings file; it is made when something is first kept there.
    explicit HexFolderMemory(std::filesystem::path settingsFolder);

    // The folder kept, when there is one and it is still there.
    std::filesystem::path folder() const;
    // Keeps `folder`. False when the settings file cannot be written (nothing else happens).
    bool keep(const std::filesystem::path& folder) const;

    // An upgrade that chose a file keeps that file's folder.
    void operationEnded(const OperationReport& report) override;

private:
    std::filesystem::path file_;
};
