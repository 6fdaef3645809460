#pragma once

#include "base/TransferPhase.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What the operations see of the operator window. The window implements it with real widgets,
// tests with a recording fake, the command line by printing. Texts are UTF-8.
enum class TextBox { SN, Status, Result };  // txtSN, txtStatus, txtResult

// The command buttons, named after their captions (the control table holds their control names).
enum class Button {
    IdentifyTracer,   // cmdStop, "Identify Tracer"
    UpgradeFirmware,  // cmdUpgradeFirmware, "Upgrade Firmware"
    RestoreComm,      // cmdRestoreComm, "Restore Comm"
    TestTracer,       // cmdTest, "Test Tracer"
    RefreshUSB,       // cmdUSBRefresh, "Refresh USB"
    Exit,             // cmdClose, "Exit"
    RAMWrite,         // cmdRAMWrite, "RAM Write" (invisible)
};

enum class MsgIcon { None, Critical };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

struct Rgb {
    std::uint8_t r = 255, g = 255, b = 255;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

namespace colours {
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
}  // namespace colours

// The file-open dialog CD1: one filter entry, the current file name (empty the first time).
struct FileDialogRequest {
    std::string filterDescription;  // e.g. "VANTO Firmware (*.hex*)"
    std::string filterPattern;      // e.g. "*.hex"
    std::string fileName;           // where the dialog starts: a folder + "/*.hex" or the last choice
};

class Panel {
public:
    virtual ~Panel() = default;

    virtual void setText(TextBox box, const std::string& text) = 0;
    virtual std::string text(TextBox box) const = 0;
    virtual void setResultColour(Rgb colour) = 0;
    virtual Rgb resultColour() const = 0;

    virtual void setEnabled(Button button, bool enabled) = 0;
    virtual bool isEnabled(Button button) const = 0;
    virtual void setFocus(Button button) = 0;

    // Redraws the box at once, before the operation goes on.
    virtual void repaint(TextBox box) = 0;
    // Redraws the whole window at once.
    virtual void repaintAll() = 0;

    // Hourglass (true) or default (false) mouse pointer.
    virtual void setBusyPointer(bool busy) = 0;

    // A modal message box; returns the operator's answer (Ok for an OK box).
    virtual MsgAnswer showMessage(const std::string& text, const std::string& title, MsgIcon icon,
                                  MsgButtons buttons) = 0;

    // The file-open dialog; returns the chosen file, or nothing when the operator cancelled.
    virtual std::optional<std::string> chooseFile(const FileDialogRequest& request) = 0;

    // Progress of a long transfer (firmware blocks written, the image read back); total 0 hides
    // the indicator. `secondsLeft` is the time the transfer still needs, once it can be told.
    virtual void showProgress(TransferPhase phase, long done, long total,
                              std::optional<long> secondsLeft = std::nullopt) = 0;
    void hideProgress() { showProgress(TransferPhase::Writing, 0, 0); }

    // The test timer tmrTest. Each tick calls the handler installed with setTimerHandler.
    virtual void setTimerInterval(int milliseconds) = 0;
    virtual void setTimerEnabled(bool enabled) = 0;
    virtual bool timerEnabled() const = 0;
    virtual void setTimerHandler(std::function<void()> onTick) = 0;

    // Ends the program at once (Exit).
    virtual void endProgram() = 0;
};
