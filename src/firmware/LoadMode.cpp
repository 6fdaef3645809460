#include "firmware/LoadMode.h"

#include "tracer/Station.h"
#include "tracer/WireFrames.h"

namespace {
std::int16_t SendLoadMode(Station& station, std::uint8_t parameter) {
    station.transactions.VT5Mode = true;
    BuildLoadModeFrame(station.buffers, parameter);
    return station.transactions.SendCommand(ExpectedAnswer::Acknowledgement());
}
}  // namespace

std::int16_t PrepareFirmwareLoad(Station& station) {
    return SendLoadMode(station, wire::kLoadModeEnter);
}

std::int16_t FinishFirmwareLoad(Station& station) {
    return SendLoadMode(station, wire::kLoadModeLeave);
}
