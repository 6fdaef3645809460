#include "link/AnswerReader.h"

#include "base/Clock.h"
#include "base/Delay.h"
#include "link/WireBytes.h"

#include <algorithm>

namespace {
constexpr float kChunkQuiet = 0.03f;        // after every chunk read
constexpr float kMaxPoll = 0.25f;           // longest poll step while waiting for an answer
constexpr float kFastPoll = 0.002f;         // poll step in fast pacing
constexpr std::uint32_t kMaxChunk = 255;    // bytes per driver read
constexpr std::int32_t kCapacity = 256;     // RxBuf grows in steps of this many bytes
}  // namespace

AnswerReader::AnswerReader(FtdiDriver& driver, Clock& clock, FrameBuffers& buffers,
                           std::int32_t& ftStatus,
                           const std::function<void(std::int32_t)>& onAnswerBytes, FT_HANDLE handle,
                           float timeOut, EchoSkip echo, const AnswerComplete& complete)
    : driver_(driver),
      clock_(clock),
      buf_(buffers),
      ftStatus_(ftStatus),
      onAnswerBytes_(onAnswerBytes),
      handle_(handle),
      timeOut_(timeOut),
      skipEcho_(echo != EchoSkip::None),
      fastSkip_(echo == EchoSkip::Fast),
      complete_(complete),
      mark_(kCapacity) {}

void AnswerReader::clearAnswer(FrameBuffers& buffers) {
    buffers.RxLen = 0;
    buffers.RxBuf.assign(static_cast<std::size_t>(kCapacity) + 1, 0);
}

std::int16_t AnswerReader::read() {
    if (!queryQueue()) return read_status::DriverFailed;
    if (waiting_ == 0 && !awaitFirstByte()) return read_status::DriverFailed;
    if (waiting_ == 0) return read_status::NoAnswer;

    while (waiting_ > 0) {
        if (!readChunk()) return read_status::DriverFailed;
        // Bytes still on the way after a complete answer are left to the next write's purge.
        if (fast() && !skipEcho_ && complete_(buf_)) return read_status::Received;
        if (!awaitNextChunk()) return read_status::DriverFailed;
    }
    return read_status::Received;
}

bool AnswerReader::queryQueue() {
    ftStatus_ = static_cast<std::int32_t>(driver_.FT_GetQueueStatus(handle_, waiting_));
    return ftStatus_ == 0;
}

bool AnswerReader::awaitFirstByte() {
    const double start = clock_.now();
    for (;;) {
        if (!queryQueue()) return false;
        if (waiting_ > 0) return true;
        // With no time-out there is nothing to wait for.
        if (timeOut_ <= 0.0f || clock_.now() - start > timeOut_) return true;
        if (clock_.cancelled()) return false;
        if (fast()) {
            Delay(clock_, std::min(timeOut_, kFastPoll));
        } else {
            pollWait();
        }
    }
}

bool AnswerReader::readChunk() {
    const std::uint32_t asked = std::min(waiting_, kMaxChunk);
    std::uint32_t got = 0;
    ftStatus_ = static_cast<std::int32_t>(driver_.FT_Read(handle_, chunk_.data(), asked, got));
    if (ftStatus_ != 0) return false;
    // A driver claiming more than was asked for still delivered at most that much.
    const auto count = static_cast<std::int32_t>(std::min(got, asked));

    if (buf_.RxLen + count > mark_) {
        mark_ += kCapacity;
        buf_.RxBuf.resize(static_cast<std::size_t>(mark_) + 1);
    }

    std::int32_t first = 0;
    const std::int64_t frameLength = buf_.TxLen;
    if (skipEcho_ && fastSkip_ && count - 1 > frameLength && frameLength - 2 > 0) {
        // Most of the echo is the frame itself: skip it unseen.
        first = static_cast<std::int32_t>(frameLength - 2);
    }
    keepAnswerBytes(first, count);

    if (onAnswerBytes_) onAnswerBytes_(buf_.RxLen);
    return true;
}

void AnswerReader::keepAnswerBytes(std::int32_t first, std::int32_t count) {
    for (std::int32_t k = first; k < count; ++k) {
        const std::uint8_t b = chunk_[static_cast<std::size_t>(k)];
        buf_.RxBuf.at(static_cast<std::size_t>(buf_.RxLen)) = b;
        if (!skipEcho_) {
            ++buf_.RxLen;
            continue;
        }
        // Everything up to and including the first "HV" is the cradle's echo.
        if (markSeen_) {
            if (b == wire::kEchoEndV) {
                skipEcho_ = false;
            } else {
                markSeen_ = false;
            }
        }
        if (b == wire::kEchoEndH) markSeen_ = true;
    }
}

bool AnswerReader::awaitNextChunk() {
    if (fast()) return awaitMoreBytes();
    Delay(clock_, kChunkQuiet);
    if (!queryQueue()) return false;
    if (timeOut_ > 0.0f && waiting_ == 0) {
        pollWait();
        if (!queryQueue()) return false;
    }
    return true;
}

void AnswerReader::pollWait() { Delay(clock_, timeOut_ < kMaxPoll ? timeOut_ : kMaxPoll); }

bool AnswerReader::awaitMoreBytes() {
    // The quiet time after which the standard read ends: 0.03 s, and with a time-out once more
    // the poll wait.
    const double quiet = static_cast<double>(kChunkQuiet) +
                         (timeOut_ > 0.0f ? std::min(timeOut_, kMaxPoll) : 0.0f);
    const double start = clock_.now();
    do {
        Delay(clock_, kFastPoll);
        if (clock_.cancelled()) return false;
        if (!queryQueue()) return false;
    } while (waiting_ == 0 && clock_.now() - start < quiet);
    return true;
}
