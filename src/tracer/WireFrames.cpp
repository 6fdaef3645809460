#include "tracer/WireFrames.h"

#include "link/FrameBuffers.h"
#include "tracer/Codecs.h"
#include "tracer/HeaderLayout.h"
#include "tracer/TracerHeader.h"

#include <algorithm>
#include <iterator>

namespace {
using namespace wire;

// The count byte of most frames: the frame bytes after the lead.
constexpr std::uint8_t CountAfterLead(std::int32_t frameLength) {
    return static_cast<std::uint8_t>(frameLength - 1);
}

constexpr std::int32_t kMarkerQueryBufferSize = 9;
constexpr std::int32_t kBackupFrameLength = 6;
constexpr std::int32_t kBackupBufferSize = 7;
constexpr std::int32_t kRamWriteFrameLength = 5;
constexpr std::int32_t kRamWriteBufferSize = 6;
constexpr std::int32_t kBlockFrameLength = kWriteDataAt + kBlockSize;
constexpr std::int32_t kRebootFrameLength = 11;
constexpr std::int32_t kLoadModeFrameLength = 7;
// The load-mode frame counts one byte less than follow its lead.
constexpr std::uint8_t kLoadModeCount = 0x05;

// The programming frame writes header offsets 4 to 27 (from the logged-byte count to the end of
// the label) at address 0.
namespace L = header_layout;
constexpr std::int32_t kProgramFrom = L::kLoggedBytes;
constexpr std::int32_t kProgramDataBytes = L::TracerLabel + L::kTextLength - kProgramFrom;
// Where a header field lies in the programming frame.
constexpr std::int32_t ProgramAt(std::int32_t headerOffset) {
    return kWriteDataAt + headerOffset - kProgramFrom;
}
constexpr std::int32_t kStartDelayBytes = 3;
constexpr std::int32_t kSampleIntervalBytes = 2;

// The reboot frame: the word, then the block count.
constexpr std::uint8_t kRebootWord[] = {'N', 'E', 'W', 'F', 'W'};
constexpr std::int32_t kRebootWordAt = 4;
constexpr std::int32_t kRebootCountAt = 9;
constexpr std::int32_t kLoadModeParameterAt = 4;
constexpr std::int32_t kReadCountAt = 6;

constexpr std::int32_t kTracerAddressOffset = 32768;

// Sizes TxBuf to `bufferSize` zero bytes and lays out the frame's first four bytes.
void StartFrame(FrameBuffers& buf, std::int32_t bufferSize, std::uint8_t lead, std::uint8_t command,
                std::uint8_t count) {
    buf.resetTx(static_cast<std::size_t>(bufferSize));
    buf.TxBuf[0] = lead;
    buf.TxBuf[1] = kFrameStart;
    buf.TxBuf[2] = command;
    buf.TxBuf[3] = count;
}

// A 16-bit field of a fixed frame, low byte first.
void PutWord(FrameBuffers& buf, std::int32_t at, std::uint16_t value) {
    buf.TxBuf[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value % 256);
    buf.TxBuf[static_cast<std::size_t>(at) + 1] = static_cast<std::uint8_t>(value / 256);
}
}  // namespace

void BuildReadFrame(FrameBuffers& buf, Codecs& codecs, std::int32_t address, std::int32_t byteCount) {
    StartFrame(buf, kReadFrameLength, kLeadByte, kReadCommand, CountAfterLead(kReadFrameLength));
    codecs.LtoBA(kAddressAt, address, 2);
    codecs.LtoBA(kReadCountAt, byteCount, 2);
    buf.TxLen = kReadFrameLength;
}

void BuildMarkerQueryFrame(FrameBuffers& buf) {
    StartFrame(buf, kMarkerQueryBufferSize, kLeadByte, kReadCommand,
               CountAfterLead(kReadFrameLength));
    PutWord(buf, kAddressAt, static_cast<std::uint16_t>(kBackupMarkerAddress));
    PutWord(buf, kReadCountAt, static_cast<std::uint16_t>(kBackupMarkerLength));
    buf.TxLen = kReadFrameLength;
}

void BuildWriteFrame(FrameBuffers& buf, Codecs& codecs, std::int32_t address, std::int32_t dataBytes) {
    const std::int32_t length = kWriteDataAt + dataBytes;
    StartFrame(buf, length, kLeadByte, kWriteCommand, CountAfterLead(length));
    codecs.LtoBA(kAddressAt, address, 2);
    buf.TxLen = length;
}

void BuildProgramFrame(FrameBuffers& buf, Codecs& codecs, const TracerInfo& program,
                       std::int32_t startDelay) {
    // The logged-byte count stays 0: the log is cleared.
    BuildWriteFrame(buf, codecs, 0, kProgramDataBytes);
    codecs.LtoBA(ProgramAt(L::StartDelay), startDelay, kStartDelayBytes);
    codecs.LtoBA(ProgramAt(L::SampleInterval), program.SampleInterval, kSampleIntervalBytes);
    buf.TxBuf[static_cast<std::size_t>(ProgramAt(L::StatusByte))] = 0;  // also clears the reset bit
    codecs.DatetoBA(ProgramAt(L::StartTime), program.StartTime);
    codecs.TextToBA(ProgramAt(L::TracerLabel), L::kTextLength, program.TracerLabel, false);
}

void BuildBackupFrame(FrameBuffers& buf, std::uint8_t parameter) {
    StartFrame(buf, kBackupBufferSize, kLeadByte, kBackupCommand, CountAfterLead(kBackupFrameLength));
    buf.TxBuf[4] = buf.TxBuf[5] = parameter;
    buf.TxLen = kBackupFrameLength;
}

void BuildRamWriteFrame(FrameBuffers& buf) {
    StartFrame(buf, kRamWriteBufferSize, kLeadByte, kRestartCommand,
               CountAfterLead(kRamWriteFrameLength));
    buf.TxLen = kRamWriteFrameLength;
}

std::optional<std::uint16_t> TracerAddress(std::int32_t signedAddress) {
    const std::int64_t address = std::int64_t{signedAddress} + kTracerAddressOffset;
    if (address < 0 || address > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(address);
}

bool BuildBlockFrame(FrameBuffers& buf, const std::vector<std::uint8_t>& image,
                     std::int32_t position, std::int32_t blockAddress) {
    const std::optional<std::uint16_t> address = TracerAddress(blockAddress);
    if (!address || position < 0 ||
        static_cast<std::size_t>(position) + kBlockSize > image.size()) {
        return false;
    }
    StartFrame(buf, kBlockFrameLength, kAlternativeLead, kWriteCommand,
               CountAfterLead(kBlockFrameLength));
    PutWord(buf, kAddressAt, *address);
    const auto from = image.begin() + position;
    std::copy(from, from + kBlockSize, buf.TxBuf.begin() + kWriteDataAt);
    buf.TxLen = kBlockFrameLength;
    return true;
}

bool BuildReadBackFrame(FrameBuffers& buf, std::int32_t startAddress, std::int32_t length) {
    const std::optional<std::uint16_t> address = TracerAddress(startAddress);
    if (!address || length < 0 || length > 0xFFFF) return false;
    StartFrame(buf, kReadFrameLength, kAlternativeLead, kReadCommand,
               CountAfterLead(kReadFrameLength));
    PutWord(buf, kAddressAt, *address);
    PutWord(buf, kReadCountAt, static_cast<std::uint16_t>(length));
    buf.TxLen = kReadFrameLength;
    return true;
}

void BuildRebootFrame(FrameBuffers& buf, Codecs& codecs, std::int32_t blocksLoaded) {
    StartFrame(buf, kRebootFrameLength, kAlternativeLead, kRestartCommand,
               CountAfterLead(kRebootFrameLength));
    std::copy(std::begin(kRebootWord), std::end(kRebootWord), buf.TxBuf.begin() + kRebootWordAt);
    codecs.LtoBA(kRebootCountAt, blocksLoaded, 2);
    buf.TxLen = kRebootFrameLength;
}

void BuildLoadModeFrame(FrameBuffers& buf, std::uint8_t parameter) {
    StartFrame(buf, kLoadModeFrameLength, kLeadByte, kLoadModeCommand, kLoadModeCount);
    buf.TxBuf[kLoadModeParameterAt] = parameter;
    buf.TxLen = kLoadModeFrameLength;
}
