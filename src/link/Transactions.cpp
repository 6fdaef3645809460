#include "link/Transactions.h"

#include "base/Delay.h"
#include "base/ErrorLog.h"
#include "link/D2XX.h"
#include "link/WireBytes.h"

#include <algorithm>
#include <exception>
#include <string>

namespace {
constexpr float kLineSettle = 0.02f;             // after the control lines were changed
constexpr float kAnswerWait = 0.05f;             // between the write and the read
constexpr float kAnswerTimeOut = 1.0f;
constexpr std::int64_t kPayloadOffset = 6;       // acknowledgements sum the frame from here

// Whether the first `count` bytes of RxBuf are the start of the mode marker (all of it at 3).
bool StartsModeMarker(const FrameBuffers& buf, std::int32_t count) {
    return count >= 0 && count <= wire::kModeMarkerLength &&
           buf.RxBuf.size() >= static_cast<std::size_t>(count) &&
           std::equal(buf.RxBuf.begin(), buf.RxBuf.begin() + count, wire::kModeMarker);
}

bool IsModeMarker(const FrameBuffers& buf) {
    return buf.RxLen == wire::kModeMarkerLength && StartsModeMarker(buf, wire::kModeMarkerLength);
}

const char* const kLogModule = "Utilities";
const char* const kFallbackBefore = "Fast pacing: exchange failed with status ";
const char* const kFallbackAfter = "; standard pacing for the rest of the operation.";
}  // namespace

std::uint16_t Checksum(const std::vector<std::uint8_t>& bytes, std::int64_t begin,
                       std::int64_t end) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    begin = std::max<std::int64_t>(begin, 0);
    end = std::min(end, size);
    std::uint16_t sum = 0;
    for (std::int64_t i = begin; i < end; ++i) {
        sum = static_cast<std::uint16_t>(sum + bytes[static_cast<std::size_t>(i)]);
    }
    return sum;
}

Transactions::Transactions(D2XX& link, Clock& clock, FrameBuffers& buffers, ErrorLog* log)
    : link_(link), clock_(clock), buf_(buffers), log_(log) {}

AnswerComplete Transactions::pacedAnswer(std::int64_t length, bool markerPossible) const {
    if (!fastNow()) return nullptr;
    return [length, markerPossible](const FrameBuffers& buf) {
        const std::int32_t count = buf.RxLen;
        if (markerPossible && StartsModeMarker(buf, count)) {
            // Still possibly the marker: not over before its third byte, and then only when no
            // longer answer could begin with these three bytes.
            return count == wire::kModeMarkerLength && length <= wire::kModeMarkerLength;
        }
        return length > 0 && count == length;
    };
}

void Transactions::fastExchangeFailed(const char* procedure, std::int16_t status) {
    if (!fastNow()) return;
    fellBack_ = true;
    if (log_ == nullptr) return;
    log_->LogError(kLogModule, procedure, status,
                   kFallbackBefore + std::to_string(status) + kFallbackAfter);
}

namespace {
// The bytes of a whole answer: the data bytes and the checksum, or the acknowledgement.
std::int64_t AnswerLength(const ExpectedAnswer& answer) {
    return answer.data ? static_cast<std::int64_t>(answer.dataBytes) + wire::kChecksumBytes
                       : wire::kChecksumBytes;
}

// Length and checksum of an answer in RxBuf. Ok or BadAnswer, or DriverFailed when the answer
// cannot hold a checksum at all.
std::int16_t JudgeAnswer(FrameBuffers& buf, const ExpectedAnswer& answer) {
    const bool dataAnswer = answer.data;
    const std::int64_t wanted = AnswerLength(answer);
    if (buf.RxLen != wanted) return command_status::BadAnswer;
    if (buf.RxLen < wire::kChecksumBytes || static_cast<std::size_t>(buf.RxLen) > buf.RxBuf.size()) {
        return command_status::DriverFailed;
    }
    if (!dataAnswer && (buf.TxLen < 0 || static_cast<std::size_t>(buf.TxLen) > buf.TxBuf.size())) {
        return command_status::DriverFailed;
    }
    const auto low = buf.RxBuf[static_cast<std::size_t>(buf.RxLen - 2)];
    const auto high = buf.RxBuf[static_cast<std::size_t>(buf.RxLen - 1)];
    const std::uint16_t received = static_cast<std::uint16_t>(low + 256 * high);
    buf.RxLen -= wire::kChecksumBytes;
    const std::uint16_t computed = dataAnswer ? Checksum(buf.RxBuf, 0, buf.RxLen)
                                              : Checksum(buf.TxBuf, kPayloadOffset, buf.TxLen);
    return computed == received ? command_status::Ok : command_status::BadAnswer;
}
}  // namespace

bool Transactions::WriteCommandFrame() {
    // A failed write shows up as a missing answer.
    if (VT5Mode) {
        if (buf_.TxBuf.empty()) return false;
        buf_.TxBuf[0] = wire::kAlternativeLead;
    }
    link_.WriteFrame(0, WriteOptions().purgingEcho().withLeadByte(VT5Mode));
    return true;
}

void Transactions::beginExchange(const ExpectedAnswer& answer) {
    CommFailed = true;
    if (answer.data) buf_.RxLen = answer.dataBytes;
}

std::int16_t Transactions::SendCommand(const ExpectedAnswer& answer) {
    const std::int16_t status = sendCommandSteps(answer);
    if (status != command_status::Ok) fastExchangeFailed("SendCommand", status);
    return status;
}

std::int16_t Transactions::SendCommandLine(const ExpectedAnswer& answer, bool lineState) {
    const std::int16_t status = sendCommandLineSteps(answer, lineState);
    if (status != command_status::Ok) fastExchangeFailed("SendCommandLine", status);
    return status;
}

std::int16_t Transactions::sendCommandSteps(const ExpectedAnswer& answer) {
    beginExchange(answer);
    try {
        PortLineState& lines = link_.PortLines[0];
        if (!lines.DTR || !lines.RTS) {
            lines.DTR = true;
            lines.RTS = true;
            const bool set = link_.SetControlLines(0);
            Delay(clock_, kLineSettle);
            if (!set) return command_status::NoAnswer;
        }

        for (;;) {
            if (!WriteCommandFrame()) return command_status::DriverFailed;
            Delay(clock_, kAnswerWait);

            const std::int16_t read = link_.ReadResponse(0, kAnswerTimeOut, EchoSkip::None,
                                                         pacedAnswer(AnswerLength(answer), !VT5Mode));
            if (read != read_status::Received) {
                buf_.RxLen = 0;
                return read;
            }
            // The tracer asks for the alternative lead: the same frame once more with it.
            if (!VT5Mode && IsModeMarker(buf_)) {
                VT5Mode = true;
                continue;
            }
            break;
        }

        const std::int16_t status = JudgeAnswer(buf_, answer);
        if (status == command_status::Ok) CommFailed = false;
        return status;
    } catch (const std::exception&) {
        return command_status::DriverFailed;
    }
}

std::int16_t Transactions::sendCommandLineSteps(const ExpectedAnswer& answer, bool lineState) {
    beginExchange(answer);
    try {
        PortLineState& lines = link_.PortLines[0];
        if (lines.DTR != lineState) {
            lines.DTR = lineState;
            const bool set = link_.SetControlLines(0);
            Delay(clock_, kLineSettle);
            if (!set) return command_status::NoAnswer;
        }

        // The echo stays in the queue and is skipped while reading.
        link_.WriteFrame(0, WriteOptions().withLeadByte());
        Delay(clock_, kAnswerWait);

        const std::int16_t read =
            link_.ReadResponse(0, kAnswerTimeOut, EchoSkip::Frame,
                               pacedAnswer(AnswerLength(answer), false));
        if (read != read_status::Received) {
            buf_.RxLen = 0;
            return read;
        }

        const std::int16_t status = JudgeAnswer(buf_, answer);
        if (status == command_status::Ok) CommFailed = false;
        if (status == command_status::DriverFailed) buf_.RxLen = 0;
        return status;
    } catch (const std::exception&) {
        buf_.RxLen = 0;
        return command_status::DriverFailed;
    }
}
