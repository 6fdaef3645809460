// ReadResponse on any stream of bytes arriving in chunks of any size at any moments: echo
// skipping on or off, any frame (zeros) length and read time-out, a driver call that fails at
// some moment, a driver that reports more bytes than it delivered, and fast pacing waiting for
// an answer of any length.
//
// Input: frame length (2 bytes), time-out choice, the skip flag, the failing call and its
// moment, the over-report, the answer length awaited in fast pacing (0: standard pacing), then
// chunks of (gap in ms, length, bytes) until the input ends.

#include "FuzzSupport.h"
#include "base/VirtualClock.h"
#include "link/D2XX.h"
#include "link/ScriptedDriver.h"
#include "support/FakePanel.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// The read time-outs the callers use, and the edge values.
constexpr float kTimeOuts[] = {0.0f, 0.02f, 0.25f, 1.0f, 10.0f};
constexpr DriverCall kFailingCalls[] = {DriverCall::GetQueueStatus, DriverCall::Read};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    VirtualClock clock;
    ScriptedDriver driver(clock);
    driver.echo = false;  // the stream below is the whole line, echo included
    FakePanel panel(clock);
    FrameBuffers buffers;
    D2XX link(driver, clock, panel, buffers);
    if (!link.OpenInterface()) return 0;

    buffers.TxLen = in.ConsumeIntegralInRange<std::int32_t>(0, 300);
    buffers.resetTx(static_cast<std::size_t>(buffers.TxLen));
    const float timeOut = kTimeOuts[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTimeOuts) - 1)];
    const bool skipEcho = in.ConsumeBool();
    const std::uint8_t failure = in.ConsumeIntegral<std::uint8_t>();
    const double failureAt = clock.now() + in.ConsumeIntegral<std::uint8_t>() / 100.0;
    if (failure < std::size(kFailingCalls)) {
        clock.schedule(failureAt, [&driver, failure] { driver.failCall(kFailingCalls[failure], 1); });
    }
    driver.overreport = in.ConsumeIntegralInRange<std::uint32_t>(0, 7) == 7 ? 1 : 0;
    const auto awaited = in.ConsumeIntegralInRange<std::int32_t>(0, 300);
    AnswerComplete complete;
    if (awaited > 0) complete = [awaited](const FrameBuffers& b) { return b.RxLen == awaited; };

    // The stream, and how much of it has reached the receive queue.
    std::vector<std::uint8_t> stream;
    std::size_t arrived = 0;
    double at = clock.now();
    while (in.remaining_bytes() > 0) {
        at += in.ConsumeIntegral<std::uint8_t>() / 1000.0;
        const std::size_t length = in.ConsumeIntegralInRange<std::size_t>(1, 300);
        std::vector<std::uint8_t> chunk = in.ConsumeBytes<std::uint8_t>(length);
        if (chunk.empty()) break;
        stream.insert(stream.end(), chunk.begin(), chunk.end());
        const std::size_t total = stream.size();
        driver.arriveAt(at, std::move(chunk));
        clock.schedule(at, [&arrived, total] { arrived = total; });
    }

    const std::int16_t status =
        link.ReadResponse(0, timeOut, skipEcho ? EchoSkip::Frame : EchoSkip::None, complete);
    FUZZ_CHECK(status == 0 || status == 1 || status == 2);
    FUZZ_CHECK(buffers.RxLen >= 0 && static_cast<std::size_t>(buffers.RxLen) < buffers.RxBuf.size());
    if (status == 1) FUZZ_CHECK(buffers.RxLen == 0);

    // Once the echo has ended every byte read is kept: the answer is the last bytes taken from
    // the queue, in their order.
    if (driver.overreport == 0) {
        const std::size_t taken = arrived - driver.queued();
        const auto length = static_cast<std::size_t>(buffers.RxLen);
        FUZZ_CHECK(length <= taken);
        FUZZ_CHECK(std::equal(buffers.RxBuf.begin(), buffers.RxBuf.begin() + static_cast<std::ptrdiff_t>(length),
                              stream.begin() + static_cast<std::ptrdiff_t>(taken - length)));
        if (!skipEcho) FUZZ_CHECK(length == taken);
        // The echo ended with the frame's bytes and 'H', 'V'.
        if (skipEcho && length > 0) {
            const std::size_t end = taken - length;
            const auto frame = static_cast<std::size_t>(buffers.TxLen);
            FUZZ_CHECK(end >= frame + 2 && stream[end - 2] == 'H' && stream[end - 1] == 'V');
            FUZZ_CHECK(std::equal(buffers.TxBuf.begin(), buffers.TxBuf.begin() + buffers.TxLen,
                                  stream.begin() + static_cast<std::ptrdiff_t>(end - frame - 2)));
        }
    }
    return 0;
}
