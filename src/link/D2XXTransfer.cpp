#include "link/D2XX.h"

#include "base/Clock.h"
#include "base/Delay.h"
#include "link/WireBytes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace {
constexpr float PurgePoll = 0.02f;        // between receive-queue polls while emptying it
constexpr double PurgeGiveUp = 2.0;       // a queue that cannot be emptied in 2 s fails the attempt
constexpr float LeadBytePause = 0.02f;    // after the lone 0xFF
constexpr float EchoSettle = 0.03f;       // before the echo is purged
constexpr float ChunkQuiet = 0.03f;       // after every chunk read
constexpr float MaxPoll = 0.25f;          // longest poll step while waiting for an answer
constexpr float FastPoll = 0.002f;        // poll step in fast pacing
constexpr std::uint32_t MaxChunk = 255;   // bytes per driver read
constexpr std::size_t ReadBufferSize = 257;
constexpr std::int32_t Capacity = 256;    // RxBuf grows in steps of this many bytes
constexpr int MaxWriteAttempts = 2;
}  // namespace

bool D2XX::WriteFrame(int index, bool purgeBefore, bool purgeAfter, bool leadByte) {
    for (int attempt = 1;; ++attempt) {
        if (clock_.cancelled()) return false;
        bool ok = false;
        try {
            // A frame length outside the buffer or a slot outside the table cannot be sent.
            if (!validSlot(index) || buf_.TxLen < 0 ||
                static_cast<std::size_t>(buf_.TxLen) > buf_.TxBuf.size()) {
                return false;
            }
            ok = writeFrameAttempt(index, purgeBefore, purgeAfter, leadByte);
        } catch (const std::exception&) {
            return false;
        }
        if (ok) return true;
        if (attempt >= MaxWriteAttempts) return false;
        if (!RecoverInterface()) return false;
    }
}

bool D2XX::writeFrameAttempt(int index, bool purgeBefore, bool purgeAfter, bool leadByte) {
    FT_HANDLE handle = FtHandle[static_cast<std::size_t>(index)];
    bool ok = true;

    if (purgeBefore) {
        const double start = clock_.now();
        for (;;) {
            std::uint32_t waiting = 0;
            const FT_STATUS queried = driver_.FT_GetQueueStatus(handle, waiting);
            if (queried == ft::OK && waiting == 0) break;
            if (queried == ft::OK) {
                storeStatus(driver_.FT_Purge(handle, ft::PURGE_RX));
                if (FtStatus != 0) {
                    ok = false;
                    break;
                }
            }
            if (clock_.now() - start > PurgeGiveUp || clock_.cancelled()) {
                ok = false;
                break;
            }
            Delay(clock_, PurgePoll);
        }
    }

    if (ok) {
        // Nothing to send: the caller only wanted the receive queue emptied.
        if (buf_.TxLen == 0) return true;

        if (leadByte) {
            const std::uint8_t lead = wire::kLeadByte;
            std::uint32_t written = 0;
            storeStatus(driver_.FT_Write(handle, &lead, 1, written));
            if (FtStatus != 0) ok = false;
            Delay(clock_, LeadBytePause);
        }

        const auto length = static_cast<std::uint32_t>(buf_.TxLen);
        std::uint32_t written = 0;
        storeStatus(driver_.FT_Write(handle, buf_.TxBuf.data(), length, written));
        if (FtStatus != 0 || written != length) ok = false;

        if (purgeAfter && ok) {
            // Drops the cradle's echo of the frame.
            Delay(clock_, EchoSettle);
            storeStatus(driver_.FT_Purge(handle, ft::PURGE_RX));
            if (FtStatus != 0) ok = false;
        }
    }

    if (ok) NoDeviceMsgShown = false;
    return ok;
}

void D2XX::pollWait(float timeOut) { Delay(clock_, timeOut < MaxPoll ? timeOut : MaxPoll); }

bool D2XX::awaitMoreBytes(FT_HANDLE handle, float timeOut, std::uint32_t& waiting) {
    // The quiet time after which the standard read ends: 0.03 s, and with a time-out once more
    // the poll wait.
    const double quiet =
        static_cast<double>(ChunkQuiet) + (timeOut > 0.0f ? std::min(timeOut, MaxPoll) : 0.0f);
    const double start = clock_.now();
    do {
        Delay(clock_, FastPoll);
        if (clock_.cancelled()) return false;
        storeStatus(driver_.FT_GetQueueStatus(handle, waiting));
        if (FtStatus != 0) return false;
    } while (waiting == 0 && clock_.now() - start < quiet);
    return true;
}

std::int16_t D2XX::ReadResponse(int index, float timeOut, bool skipEcho, bool fastSkip,
                                const AnswerComplete& complete) {
    try {
        return readResponseSteps(index, timeOut, skipEcho, fastSkip, complete);
    } catch (const std::exception&) {
        return read_status::DriverFailed;
    }
}

std::int16_t D2XX::readResponseSteps(int index, float timeOut, bool skipEcho, bool fastSkip,
                                     const AnswerComplete& complete) {
    const bool fast = static_cast<bool>(complete);
    buf_.RxLen = 0;
    buf_.RxBuf.assign(static_cast<std::size_t>(Capacity) + 1, 0);
    std::int32_t mark = Capacity;
    bool markSeen = false;
    if (!validSlot(index) || clock_.cancelled()) return read_status::DriverFailed;
    if (std::isnan(timeOut) || timeOut < 0.0f) timeOut = 0.0f;
    FT_HANDLE handle = FtHandle[static_cast<std::size_t>(index)];

    std::uint32_t waiting = 0;
    auto query = [&]() {
        storeStatus(driver_.FT_GetQueueStatus(handle, waiting));
        return FtStatus == 0;
    };

    if (!query()) return read_status::DriverFailed;

    // Wait for the first byte.
    if (waiting == 0) {
        const double start = clock_.now();
        for (;;) {
            if (!query()) return read_status::DriverFailed;
            if (waiting > 0) break;
            // With no time-out there is nothing to wait for.
            if (timeOut <= 0.0f || clock_.now() - start > timeOut) break;
            if (clock_.cancelled()) return read_status::DriverFailed;
            if (fast) {
                Delay(clock_, std::min(timeOut, FastPoll));
            } else {
                pollWait(timeOut);
            }
        }
    }
    if (waiting == 0) return read_status::NoAnswer;

    std::array<std::uint8_t, ReadBufferSize> chunk{};
    while (waiting > 0) {
        const std::uint32_t asked = std::min(waiting, MaxChunk);
        std::uint32_t got = 0;
        storeStatus(driver_.FT_Read(handle, chunk.data(), asked, got));
        if (FtStatus != 0) return read_status::DriverFailed;
        // A driver claiming more than was asked for still delivered at most that much.
        const auto count = static_cast<std::int32_t>(std::min(got, asked));

        if (buf_.RxLen + count > mark) {
            mark += Capacity;
            buf_.RxBuf.resize(static_cast<std::size_t>(mark) + 1);
        }

        std::int32_t first = 0;
        const std::int64_t frameLength = buf_.TxLen;
        if (skipEcho && fastSkip && count - 1 > frameLength && frameLength - 2 > 0) {
            // Most of the echo is the frame itself: skip it unseen.
            first = static_cast<std::int32_t>(frameLength - 2);
        }

        for (std::int32_t k = first; k < count; ++k) {
            const std::uint8_t b = chunk[static_cast<std::size_t>(k)];
            buf_.RxBuf.at(static_cast<std::size_t>(buf_.RxLen)) = b;
            if (skipEcho) {
                // Everything up to and including the first "HV" is the cradle's echo.
                if (markSeen) {
                    if (b == wire::kEchoEndV) {
                        skipEcho = false;
                    } else {
                        markSeen = false;
                    }
                }
                if (b == wire::kEchoEndH) markSeen = true;
            } else {
                ++buf_.RxLen;
            }
        }

        if (onAnswerBytes) onAnswerBytes(buf_.RxLen);

        if (fast) {
            // Bytes still on the way after a complete answer are left to the next write's purge.
            if (!skipEcho && complete(buf_)) return read_status::Received;
            if (!awaitMoreBytes(handle, timeOut, waiting)) return read_status::DriverFailed;
            continue;
        }
        Delay(clock_, ChunkQuiet);
        if (!query()) return read_status::DriverFailed;
        if (timeOut > 0.0f && waiting == 0) {
            pollWait(timeOut);
            if (!query()) return read_status::DriverFailed;
        }
    }
    return read_status::Received;
}
