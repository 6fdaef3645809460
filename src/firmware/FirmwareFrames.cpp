#include "firmware/FirmwareFrames.h"

#include "link/FrameBuffers.h"
#include "tracer/Codecs.h"

#include <algorithm>

namespace {
using namespace firmware_frames;

constexpr std::uint8_t kLoadLead = 0x55;
constexpr std::uint8_t kPlainLead = 0xFF;  // the transaction puts 0x55 in its place
constexpr std::uint8_t kBang = 0x21;
constexpr std::uint8_t kWrite = 0x57;
constexpr std::uint8_t kRead = 0x52;
constexpr std::uint8_t kReboot = 0x5A;
constexpr std::uint8_t kLoadMode = 0x51;
constexpr std::uint8_t kBlockCount = 0x45;     // bytes after the lead
constexpr std::uint8_t kReadBackCount = 0x07;
constexpr std::uint8_t kRebootCount = 0x0A;
constexpr std::uint8_t kLoadModeCount = 0x05;  // one less than the bytes that follow the lead
constexpr std::uint8_t kRebootWord[] = {'N', 'E', 'W', 'F', 'W'};
constexpr std::int32_t kRebootCountAt = 9;
constexpr std::int32_t kTracerAddressOffset = 32768;

void PutAddress(FrameBuffers& buf, std::uint16_t address) {
    buf.TxBuf[4] = static_cast<std::uint8_t>(address % 256);
    buf.TxBuf[5] = static_cast<std::uint8_t>(address / 256);
}
}  // namespace

std::optional<std::uint16_t> TracerAddress(std::int32_t signedAddress) {
    const std::int64_t address = std::int64_t{signedAddress} + kTracerAddressOffset;
    if (address < 0 || address > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(address);
}

bool BuildBlockFrame(FrameBuffers& buf, const std::vector<std::uint8_t>& image,
                     std::int32_t position, std::int32_t blockAddress) {
    const std::optional<std::uint16_t> address = TracerAddress(blockAddress);
    if (!address || position < 0 ||
        static_cast<std::size_t>(position) + BlockSize > image.size()) {
        return false;
    }
    buf.resetTx(BlockFrameLength);
    buf.TxBuf[0] = kLoadLead;
    buf.TxBuf[1] = kBang;
    buf.TxBuf[2] = kWrite;
    buf.TxBuf[3] = kBlockCount;
    PutAddress(buf, *address);
    const auto from = image.begin() + position;
    std::copy(from, from + BlockSize, buf.TxBuf.begin() + 6);
    buf.TxLen = BlockFrameLength;
    return true;
}

bool BuildReadBackFrame(FrameBuffers& buf, std::int32_t startAddress, std::int32_t length) {
    const std::optional<std::uint16_t> address = TracerAddress(startAddress);
    if (!address || length < 0 || length > 0xFFFF) return false;
    buf.resetTx(ReadBackFrameLength);
    buf.TxBuf[0] = kLoadLead;
    buf.TxBuf[1] = kBang;
    buf.TxBuf[2] = kRead;
    buf.TxBuf[3] = kReadBackCount;
    PutAddress(buf, *address);
    buf.TxBuf[6] = static_cast<std::uint8_t>(length % 256);
    buf.TxBuf[7] = static_cast<std::uint8_t>(length / 256);
    buf.TxLen = ReadBackFrameLength;
    return true;
}

void BuildRebootFrame(FrameBuffers& buf, Codecs& codecs, std::int32_t blocksLoaded) {
    buf.resetTx(RebootFrameLength);
    buf.TxBuf[0] = kLoadLead;
    buf.TxBuf[1] = kBang;
    buf.TxBuf[2] = kReboot;
    buf.TxBuf[3] = kRebootCount;
    std::copy(std::begin(kRebootWord), std::end(kRebootWord), buf.TxBuf.begin() + 4);
    codecs.LtoBA(kRebootCountAt, blocksLoaded, 2);
    buf.TxLen = RebootFrameLength;
}

void BuildLoadModeFrame(FrameBuffers& buf, std::uint8_t parameter) {
    buf.resetTx(LoadModeFrameLength);
    buf.TxBuf[0] = kPlainLead;
    buf.TxBuf[1] = kBang;
    buf.TxBuf[2] = kLoadMode;
    buf.TxBuf[3] = kLoadModeCount;
    buf.TxBuf[4] = parameter;
    buf.TxLen = LoadModeFrameLength;
}
