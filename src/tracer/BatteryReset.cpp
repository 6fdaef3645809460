#include "tracer/BatteryReset.h"

#include "base/Delay.h"
#include "base/LocalTime.h"
#include "base/Panel.h"
#include "tracer/HeaderLayout.h"
#include "tracer/Station.h"
#include "tracer/WireFrames.h"

#include <exception>
#include <string>

namespace {
const std::string kModule = "Utilities";
const std::string kProcedure = "BatteryVT3Reset";

const std::string kBatteryQuestionTitle = "Battery Change Inquiry";
const std::string kBatteryQuestionStart = "Tracer ";
const std::string kBatteryQuestionEnd = " has Reset!  Was a new battery just installed?";

constexpr std::int32_t kDateBytes = 8;
constexpr float kRetryWait = 1.5f;


// Sends the frame in TxBuf and waits for its acknowledgement, once more after a pause when it
// does not come. True when the tracer acknowledged.
bool SendWrite(Station& station) {
    Transactions& link = station.transactions;
    link.SendCommand(ExpectedAnswer::Acknowledgement());
    if (link.CommFailed) {
        Delay(station.clock, kRetryWait);
        link.SendCommand(ExpectedAnswer::Acknowledgement());
    }
    return !link.CommFailed;
}

std::int16_t ResetSteps(Station& station) {
    // The battery date: the moment the frame is built.
    BuildWriteFrame(station.buffers, station.codecs, header_layout::BatteryDate, kDateBytes);
    if (station.codecs.DatetoBA(wire::kWriteDataAt, station.localTime.now()) != 0) {
        return battery_reset_status::NoAnswer;
    }
    if (!SendWrite(station)) return battery_reset_status::NoAnswer;

    // The activity counter back to 0.
    BuildWriteFrame(station.buffers, station.codecs, header_layout::WakeCount,
                    header_layout::kWakeCountBytes);
    station.codecs.LtoBA(wire::kWriteDataAt, 0, header_layout::kWakeCountBytes);
    return SendWrite(station) ? battery_reset_status::Done : battery_reset_status::NoAnswer;
}
}  // namespace

std::int16_t BatteryVT3Reset(Station& station) {
    try {
        return ResetSteps(station);
    } catch (const std::exception& e) {
        station.log.LogError(kModule, kProcedure, 0, e.what());
        return battery_reset_status::NoAnswer;
    }
}

bool AskNewBattery(Panel& panel, const std::string& serialNumber) {
    const std::string question = kBatteryQuestionStart + serialNumber + kBatteryQuestionEnd;
    return panel.showMessage(question, kBatteryQuestionTitle, MsgIcon::None, MsgButtons::YesNo) ==
           MsgAnswer::Yes;
}
