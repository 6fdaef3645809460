#include "testcycle/PrepareStep.h"

#include "base/Delay.h"
#include "base/Panel.h"
#include "tracer/BackupCommand.h"
#include "tracer/BatteryReset.h"
#include "tracer/EnableButtons.h"
#include "tracer/HeaderRead.h"
#include "tracer/Station.h"

#include <memory>

namespace {

const char* const kLookingText = "Looking for Tracer to Test...";
const char* const kCommErrorText = " Communcation Error.  Aborting Test.";

const char* const kRestoreQuestion =
    "Header Corruption Detected!\r\n"
    "Sorvik can attempt to correct the problem but it user calibrations will be invalidated.\r\n"
    "Existing data is not recoverable.\r\n"
    "\r\n"
    "Execute the Restore Process?";
const char* const kRestoreTitle = "Header Corruption";
const char* const kNoBackupText =
    "Memory Backup Restore FAIL!\r\nTracer has no backup or is to old. Contact the Factory\r\n";
const char* const kRestoredText =
    "Memory Backup Restore Executed\r\nVerify Tracer Calibration!\r\n";
const char* const kRestoreFailedText =
    "Memory Backup Restore FAIL!\r\nTry again or Contact the Factory\r\n";

const char* const kBatteryResetDone = "Battery Reset Success.";
const char* const kBatteryResetFailed = "Battery Reset Comm Fail; Aborting Test.";

const char* const kTestingCaption = "Testing ";

constexpr float kReadRetryPause = 1.0f;
constexpr float kAfterRestorePause = 3.0f;
// A status byte above this has bit 7 set: the tracer has reset.
constexpr std::int16_t kResetStatus = 127;

// What the actions of one step-1 tick share.
struct PrepareState {
    std::string question;
    bool backupPresent = false;
    MsgAnswer restoreAnswer = MsgAnswer::No;
    bool inquire = false;  // the battery inquiry is made in this cycle
    bool newBattery = false;  // the operator answered Yes to the battery question
};

using PrepareShared = std::shared_ptr<PrepareState>;

bool BackupCommand(const StepRefs& r, const BackupRequest& request) {
    return SendBackupCommand(r.station.transactions, r.info.FirmwareRevision, request);
}

// The window cleared for the cycle.
TickActions ClearWindowActions(const StepRefs& r) {
    return {
        [r] { r.info.HeaderCorrupt = false; return TickFlow::Next; },
        [r] { EnableButtons(r.panel, false); return TickFlow::Next; },
        [r] {
            r.panel.setResultColour(colours::kWhite);
            r.panel.setText(TextBox::Result, "");
            return TickFlow::Next;
        },
        [r] {
            r.panel.setText(TextBox::Status, kLookingText);
            r.panel.repaint(TextBox::Status);
            return TickFlow::Next;
        },
    };
}

// The header read, once more after a pause; a tracer that does not answer fails the cycle.
TickActions FindTracerActions(const StepRefs& r) {
    return {
        [r] {
            r.operatorState.ReadResult = ReadTracerHeader(r.station);
            if (r.operatorState.ReadResult != header_status::Ok) {
                Delay(r.station.clock, kReadRetryPause);
                r.operatorState.ReadResult = ReadTracerHeader(r.station);
            }
            return TickFlow::Next;
        },
        [r] {
            if (r.operatorState.ReadResult == header_status::Ok) return TickFlow::Next;
            r.panel.setText(TextBox::Status, kCommErrorText);
            r.cycle.failTest();
            return TickFlow::EndTick;
        },
    };
}

// A corrupt header: ask whether to restore it from the backup, and do so.
TickActions RestoreActions(const StepRefs& r, const PrepareShared& st) {
    return {
        [r, st] {
            if (r.info.HeaderCorrupt) {
                st->restoreAnswer = r.panel.showMessage(st->question, kRestoreTitle,
                                                        MsgIcon::None, MsgButtons::YesNo);
            }
            return TickFlow::Next;
        },
        [r, st] {
            if (!r.info.HeaderCorrupt || st->restoreAnswer != MsgAnswer::Yes) {
                return TickFlow::Next;
            }
            if (!st->backupPresent) {
                PrependStatus(r.station.panel, kNoBackupText);
            } else if (BackupCommand(r, BackupRequest::RestoreMemory())) {
                PrependStatus(r.station.panel, kRestoredText);
            } else {
                PrependStatus(r.station.panel, kRestoreFailedText);
            }
            return TickFlow::Next;
        },
        [r, st] {
            if (r.info.HeaderCorrupt && st->restoreAnswer == MsgAnswer::Yes) {
                r.panel.repaint(TextBox::Status);
                Delay(r.station.clock, kAfterRestorePause);
            }
            return TickFlow::Next;
        },
    };
}

// The memory backup: looked for, restored from when the header is corrupt, made when missing.
TickActions BackupActions(const StepRefs& r, const PrepareShared& st) {
    return Joined({
        {
            [r, st] {
                if (r.info.HeaderCorrupt) st->question = kRestoreQuestion;
                return TickFlow::Next;
            },
            [r, st] {
                st->backupPresent = BackupCommand(r, BackupRequest::QueryMarker());
                return TickFlow::Next;
            },
        },
        RestoreActions(r, st),
        {
            // A sound header without a backup: make one now (its result is not used).
            [r, st] {
                if (!r.info.HeaderCorrupt && !st->backupPresent) {
                    BackupCommand(r, BackupRequest::Make());
                }
                return TickFlow::Next;
            },
            // A header still corrupt is caught again by the read-back.
            [r] { r.info.HeaderCorrupt = false; return TickFlow::Next; },
        },
    });
}

// The battery inquiry, skipped once right after a firmware load; a battery reset that fails
// ends the cycle without a result.
TickActions BatteryInquiryActions(const StepRefs& r, const PrepareShared& st) {
    return {
        [r, st] {
            st->newBattery = false;
            r.operatorState.ErrLine = 2;
            return TickFlow::Next;
        },
        [r, st] {
            if (r.operatorState.FirmwareLoaded) {
                r.operatorState.FirmwareLoaded = false;
                st->inquire = false;
                return TickFlow::Next;
            }
            st->inquire = true;
            if (r.info.StatusByte > kResetStatus) {
                st->newBattery = AskNewBattery(r.panel, r.info.SerialNumber);
            }
            return TickFlow::Next;
        },
        [r, st] {
            if (st->inquire) r.operatorState.ErrLine = 3;
            return TickFlow::Next;
        },
        [r, st] {
            if (!st->inquire || !st->newBattery) return TickFlow::Next;
            if (BatteryVT3Reset(r.station) == battery_reset_status::Done) {
                r.panel.setText(TextBox::Status, kBatteryResetDone);
                return TickFlow::Next;
            }
            // The cycle ends without a result: the result box stays white and empty.
            AppendStatus(r.station.panel, std::string(kCrLf) + kBatteryResetFailed);
            r.panel.setTimerEnabled(false);
            EnableButtons(r.panel, true);
            return TickFlow::EndTick;
        },
    };
}

TickActions TestingCaptionActions(const StepRefs& r) {
    return {
        [r] { r.operatorState.ErrLine = 4; return TickFlow::Next; },
        [r] {
            r.panel.setText(TextBox::SN, kTestingCaption + r.info.SerialNumber);
            return TickFlow::Next;
        },
    };
}

}  // namespace

TickActions PrepareTracerActions(CycleContext& cycle) {
    const StepRefs r(cycle);
    const auto st = std::make_shared<PrepareState>();
    return Joined({ClearWindowActions(r), FindTracerActions(r), BackupActions(r, st),
                   BatteryInquiryActions(r, st), TestingCaptionActions(r)});
}

