#pragma once

#include "link/D2XX.h"
#include "link/FrameBuffers.h"
#include "link/Pacing.h"

#include <cstdint>

class Clock;
class ErrorLog;

// 16-bit checksum: the sum of bytes [begin, end) of `bytes`, modulo 65536. An empty or
// out-of-range part counts as nothing.
std::uint16_t Checksum(const std::vector<std::uint8_t>& bytes, std::int64_t begin, std::int64_t end);

// Statuses of SendCommand and SendCommandLine.
namespace command_status {
enum : std::int16_t {
    Ok = 0,
    NoAnswer = 1,      // no answer, or the control lines could not be set
    DriverFailed = 2,  // a driver call failed, or an internal error
    BadAnswer = 3,     // wrong length or checksum
};
}  // namespace command_status

// The answer a transaction waits for after its frame.
struct ExpectedAnswer {
    bool data = false;           // data bytes and their checksum; else an acknowledgement
    std::int32_t dataBytes = 0;  // the data bytes of a data answer

    // `bytes` data bytes followed by their checksum.
    static ExpectedAnswer Data(std::int32_t bytes) { return {true, bytes}; }
    // The two-byte checksum of the frame's payload.
    static ExpectedAnswer Acknowledgement() { return {false, 0}; }
};

// The command transactions: one frame from TxBuf, one answer into RxBuf, checked for length and
// checksum; each returns a command_status.
//
// Pacing: in fast pacing the reads end as soon as the expected answer is complete. The first
// exchange that fails in fast pacing switches the rest of the operation to standard pacing and
// writes one entry to the error log; the failed exchange is retried by its caller as always. An
// operation (Identify, Restore Comm, a test cycle, an upgrade) calls BeginOperation when it
// starts, which returns to the configured pacing.
class Transactions {
public:
    Transactions(D2XX& link, Clock& clock, FrameBuffers& buffers, ErrorLog* log = nullptr);

    bool CommFailed = false;
    bool VT5Mode = false;

    // RxLen holds the number of data bytes received afterwards. An exchange for a data answer
    // that ends before anything is read leaves RxLen at the bytes expected.
    std::int16_t SendCommand(const ExpectedAnswer& answer);
    std::int16_t SendCommandLine(const ExpectedAnswer& answer, bool lineState);

    // Writes the command frame in TxBuf: the receive queue emptied first and the echo purged;
    // with VT5Mode the lone lead byte first and the alternative lead in place of the frame's
    // first byte. False, with nothing written, when VT5Mode finds no frame to lead. Whether the
    // write itself went through shows in the answer that follows.
    bool WriteCommandFrame();

    // The configured pacing (standard until set).
    void setPacing(Pacing pacing) { pacing_ = pacing; }
    Pacing pacing() const { return pacing_; }
    // Whether reads are fast now: fast pacing configured and no fallback in this operation.
    bool fastNow() const { return pacing_ == Pacing::Fast && !fellBack_; }
    // Starts an operation: a fallback of the previous one is forgotten.
    void BeginOperation() { fellBack_ = false; }

    // How a read waits for an answer of `length` bytes after the echo (or for the three-byte
    // mode marker when `markerPossible`): nothing in standard pacing, the completeness test in
    // fast pacing.
    AnswerComplete pacedAnswer(std::int64_t length, bool markerPossible) const;
    // An exchange failed (`status` as the transactions'). In fast pacing the rest of the
    // operation runs at standard pacing, with one error-log entry; otherwise nothing happens.
    void fastExchangeFailed(const char* procedure, std::int16_t status);

    D2XX& link() { return link_; }
    FrameBuffers& buffers() { return buf_; }
    Clock& clock() { return clock_; }

private:
    std::int16_t sendCommandSteps(const ExpectedAnswer& answer);
    std::int16_t sendCommandLineSteps(const ExpectedAnswer& answer, bool lineState);
    // Starts an exchange: CommFailed until the answer is judged, RxLen the data bytes expected.
    void beginExchange(const ExpectedAnswer& answer);

    D2XX& link_;
    Clock& clock_;
    FrameBuffers& buf_;
    ErrorLog* log_;
    Pacing pacing_ = Pacing::Standard;
    bool fellBack_ = false;
};
