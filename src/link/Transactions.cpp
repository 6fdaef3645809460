#include "link/Transactions.h"

#include "base/Delay.h"
#include "link/D2XX.h"

#include <algorithm>
#include <exception>

namespace {
constexpr std::uint8_t AlternativeLead = 0x55;  // 'U'
constexpr float LineSettle = 0.02f;             // after the control lines were changed
constexpr float AnswerWait = 0.05f;             // between the write and the read
constexpr float AnswerTimeOut = 1.0f;
constexpr std::int64_t PayloadOffset = 6;       // acknowledgements sum the frame from here
constexpr std::int32_t ChecksumBytes = 2;

// The three bytes with which a tracer asks for the alternative lead.
bool IsModeMarker(const FrameBuffers& buf) {
    return buf.RxLen == 3 && buf.RxBuf.size() >= 3 && buf.RxBuf[0] == 'V' &&
           buf.RxBuf[1] == 'T' && buf.RxBuf[2] == '5';
}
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

Transactions::Transactions(D2XX& link, Clock& clock, FrameBuffers& buffers)
    : link_(link), clock_(clock), buf_(buffers) {}

namespace {
// Length and checksum of an answer in RxBuf; `expected` is the number of data bytes asked for.
// Status 0 or 3, or 2 when the answer cannot hold a checksum at all.
std::int16_t JudgeAnswer(FrameBuffers& buf, bool dataAnswer, std::int32_t expected) {
    const std::int64_t wanted =
        dataAnswer ? static_cast<std::int64_t>(expected) + ChecksumBytes : ChecksumBytes;
    if (buf.RxLen != wanted) return 3;
    if (buf.RxLen < ChecksumBytes || static_cast<std::size_t>(buf.RxLen) > buf.RxBuf.size()) {
        return 2;
    }
    if (!dataAnswer && (buf.TxLen < 0 || static_cast<std::size_t>(buf.TxLen) > buf.TxBuf.size())) {
        return 2;
    }
    const auto low = buf.RxBuf[static_cast<std::size_t>(buf.RxLen - 2)];
    const auto high = buf.RxBuf[static_cast<std::size_t>(buf.RxLen - 1)];
    const std::uint16_t received = static_cast<std::uint16_t>(low + 256 * high);
    buf.RxLen -= ChecksumBytes;
    const std::uint16_t computed = dataAnswer ? Checksum(buf.RxBuf, 0, buf.RxLen)
                                              : Checksum(buf.TxBuf, PayloadOffset, buf.TxLen);
    return computed == received ? 0 : 3;
}
}  // namespace

std::int16_t Transactions::SendCommand(bool dataAnswer) {
    CommFailed = true;
    const std::int32_t expected = buf_.RxLen;
    try {
        PortLineState& lines = link_.PortLines[0];
        if (!lines.DTR || !lines.RTS) {
            lines.DTR = true;
            lines.RTS = true;
            const bool set = link_.SetControlLines(0);
            Delay(clock_, LineSettle);
            if (!set) return 1;
        }

        for (;;) {
            // A failed write shows up as a missing answer.
            if (VT5Mode) {
                if (buf_.TxBuf.empty()) return 2;
                buf_.TxBuf[0] = AlternativeLead;
                link_.WriteFrame(0, true, true, true);
            } else {
                link_.WriteFrame(0, true, true, false);
            }
            Delay(clock_, AnswerWait);

            const std::int16_t read = link_.ReadResponse(0, AnswerTimeOut, false, true);
            if (read != 0) {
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

        const std::int16_t status = JudgeAnswer(buf_, dataAnswer, expected);
        if (status == 0) CommFailed = false;
        return status;
    } catch (const std::exception&) {
        return 2;
    }
}

std::int16_t Transactions::SendCommandLine(bool dataAnswer, bool lineState) {
    CommFailed = true;
    const std::int32_t expected = buf_.RxLen;
    try {
        PortLineState& lines = link_.PortLines[0];
        if (lines.DTR != lineState) {
            lines.DTR = lineState;
            const bool set = link_.SetControlLines(0);
            Delay(clock_, LineSettle);
            if (!set) return 1;
        }

        // The echo stays in the queue and is skipped while reading.
        link_.WriteFrame(0, true, false, true);
        Delay(clock_, AnswerWait);

        const std::int16_t read = link_.ReadResponse(0, AnswerTimeOut, true, lineState);
        if (read != 0) {
            buf_.RxLen = 0;
            return read;
        }

        const std::int16_t status = JudgeAnswer(buf_, dataAnswer, expected);
        if (status == 0) CommFailed = false;
        if (status == 2) buf_.RxLen = 0;
        return status;
    } catch (const std::exception&) {
        buf_.RxLen = 0;
        return 2;
    }
}
