#include "tracer/ReadFrame.h"

#include "tracer/Station.h"

namespace {
constexpr std::int32_t FrameLength = 8;
constexpr std::uint8_t LeadByte = 0xFF;
constexpr std::uint8_t FrameStart = 0x21;   // '!'
constexpr std::uint8_t ReadCommand = 0x52;  // 'R'
constexpr std::int32_t AddressAt = 4;
constexpr std::int32_t ByteCountAt = 6;
}  // namespace

void BuildReadFrame(Station& station, std::int32_t address, std::int32_t byteCount) {
    FrameBuffers& buf = station.buffers;
    buf.resetTx(FrameLength);
    buf.TxBuf[0] = LeadByte;
    buf.TxBuf[1] = FrameStart;
    buf.TxBuf[2] = ReadCommand;
    buf.TxBuf[3] = static_cast<std::uint8_t>(FrameLength - 1);
    station.codecs.LtoBA(AddressAt, address, 2);
    station.codecs.LtoBA(ByteCountAt, byteCount, 2);
    buf.TxLen = FrameLength;
}
