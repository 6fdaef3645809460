#pragma once

#include "link/EchoEnd.h"
#include "link/FrameBuffers.h"
#include "link/FtdiDriver.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class Clock;

// Statuses of D2XX::ReadResponse.
namespace read_status {
enum : std::int16_t {
    Received = 0,      // an answer arrived
    NoAnswer = 1,      // nothing arrived within the time-out
    DriverFailed = 2,  // a driver call failed
};
}  // namespace read_status

// What a read does with the cradle's echo of the frame in TxBuf.
enum class EchoSkip {
    None,   // the echo was purged: every byte read is the answer
    Frame,  // the echo is still in the queue: everything up to the frame's bytes followed by
            // "HV" is dropped (EchoEnd)
};

// Says whether RxBuf[0 .. RxLen-1] already holds the whole answer a read waits for.
using AnswerComplete = std::function<bool(const FrameBuffers&)>;

// Collects one answer from a port into RxBuf/RxLen (the steps of D2XX::ReadResponse): waits up
// to the time-out for the first byte, then reads chunk by chunk until the line falls quiet or,
// in fast pacing, until `complete` accepts the bytes after the echo. Every driver status goes
// to `ftStatus`; `onAnswerBytes` is told the answer bytes held after each chunk.
class AnswerReader {
public:
    AnswerReader(FtdiDriver& driver, Clock& clock, FrameBuffers& buffers, std::int32_t& ftStatus,
                 const std::function<void(std::int32_t)>& onAnswerBytes, FT_HANDLE handle,
                 float timeOut, EchoSkip echo, const AnswerComplete& complete);

    // Empties the answer a read collects into: RxLen 0, RxBuf 257 zero bytes.
    static void clearAnswer(FrameBuffers& buffers);

    // A read_status. The answer has been cleared first (clearAnswer).
    std::int16_t read();

private:
    bool fast() const { return static_cast<bool>(complete_); }
    // Asks the driver how many bytes wait; false when the query failed.
    bool queryQueue();
    // Polls until a byte waits or the time-out has passed; false when a query failed or the
    // clock was cancelled.
    bool awaitFirstByte();
    // Reads the bytes waiting (at most one chunk) and keeps those of the answer.
    bool readChunk();
    // Keeps the first `count` bytes of `chunk_` that follow the echo.
    void keepAnswerBytes(std::int32_t count);
    // After a chunk: waits for the next one as the pacing does; false when a query failed.
    bool awaitNextChunk();
    // Waits between queue polls: the time-out when it is shorter than 0.25 s, else 0.25 s.
    void pollWait();
    // Fast pacing after a chunk: polls until bytes wait or the line has been quiet as long as
    // the standard read would wait.
    bool awaitMoreBytes();

    FtdiDriver& driver_;
    Clock& clock_;
    FrameBuffers& buf_;
    std::int32_t& ftStatus_;
    const std::function<void(std::int32_t)>& onAnswerBytes_;
    FT_HANDLE handle_;
    float timeOut_;
    std::optional<EchoEnd> echo_;  // while the echo lasts: where it ends
    const AnswerComplete& complete_;

    std::uint32_t waiting_ = 0;
    std::int32_t mark_;         // RxBuf's capacity mark
    std::array<std::uint8_t, 257> chunk_{};
};
