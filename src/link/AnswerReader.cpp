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
      complete_(complete),
      mark_(kCapacity) {
    if (echo == EchoSkip::None) return;
    // The frame just written; a length outside the buffer leaves only "HV" to end the echo.
    std::vector<std::uint8_t> frame;
    if (buf_.TxLen > 0 && static_cast<std::size_t>(buf_.TxLen) <= buf_.TxBuf.size()) {
        frame.assign(buf_.TxBuf.begin(), buf_.TxBuf.begin() + buf_.TxLen);
    }
    echo_.emplace(frame);
}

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
        if (fast() && !echo_ && complete_(buf_)) return read_status::Received;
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

    keepAnswerBytes(count);

    if (onAnswerBytes_) onAnswerBytes_(buf_.RxLen);
    return true;
}

void AnswerReader::keepAnswerBytes(std::int32_t count) {
    for (std::int32_t k = 0; k < count; ++k) {
        const std::uint8_t b = chunk_[static_cast<std::size_t>(k)];
        buf_.RxBuf.at(static_cast<std::size_t>(buf_.RxLen)) = b;
        if (!echo_) {
            ++buf_.RxLen;
        } else if (echo_->push(b)) {
            echo_.reset();
        }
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
