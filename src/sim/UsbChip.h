#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class SimByteStream;

// The cradle's USB-serial chip between the line and the computer. What the chip receives from
// the line it does not pass on byte by byte: it holds the bytes until 62 are waiting (one USB
// packet's worth, sent at once) or until its latency timer runs out. The timer runs freely,
// without regard to when the computer writes: every period it sends a status packet together
// with whatever bytes it holds. So a byte reaches the computer when its packet fills or at the
// next expiry of the timer, whichever comes first.
//
// The computer's receive queue is the bytes the chip has sent. A purge of the receive side
// empties that queue; only the vendor's library also clears what the chip holds (the system's
// serial drivers flush what has reached the computer and nothing else). Bytes still on the line
// come in later either way.
//
// Like the line, nothing runs by itself: every call names the clock time it is made at (times
// never go back). One thread.
class UsbChip {
public:
    // The chip's default latency timer and the data bytes of one full USB packet.
    static constexpr int kDefaultLatencyMs = 16;
    static constexpr std::size_t kPacketBytes = 62;
    // The range the chip takes for its latency timer, in milliseconds.
    static constexpr int kShortestLatencyMs = 1;
    static constexpr int kLongestLatencyMs = 255;

    // How far a purge of the receive side reaches: what the driver behind the port does.
    enum class PurgeReach {
        Computer,         // the system's serial drivers: only what has reached the computer
        ChipAndComputer,  // the vendor's library: also the bytes the chip holds
    };

    // A byte with the time it reached the chip or the computer.
    struct TimedByte {
        double time;
        std::uint8_t byte;
    };

    explicit UsbChip(SimByteStream& line) : line_(line) {}

    // The latency timer in milliseconds (clamped to the chip's range); the timer keeps running
    // at its new period from the next expiry on.
    void setLatencyTimerMs(int milliseconds);
    int latencyTimerMs() const { return latencyMs_; }
    double latency() const { return latencyMs_ / 1000.0; }
    // Where in its period the free-running timer stands: it expires at `phase` + k * latency.
    void setTimerPhase(double phase);
    double timerPhase() const { return phase_; }

    // --- The computer's side ---------------------------------------------------------------------
    // Bytes in the computer's receive queue at `time`.
    std::size_t queued(double time);
    // Takes up to `max` of them, oldest first; returns how many.
    std::size_t read(double time, std::uint8_t* out, std::size_t max);
    // Takes every byte that has reached the computer, with the time it got there.
    std::vector<TimedByte> takeDelivered(double time);
    // A purge of the receive side at `time`, as far as `reach` goes.
    void purgeReceived(double time, PurgeReach reach);
    // Throws away everything the chip and the computer hold (a port opened afresh resets the
    // chip; a pulled cable loses it all).
    void clear(double time);
    // Bytes the chip holds at `time`, not yet sent to the computer.
    std::size_t held(double time);

    // Brings the line and the chip up to `time`.
    void advanceTo(double time);

private:
    double expiry(std::int64_t index) const { return phase_ + latency() * static_cast<double>(index); }
    // Index of the first expiry at or after `time`.
    std::int64_t firstExpiryFrom(double time) const;
    // The timer's expiries before `limit` (or up to it, when `inclusive`).
    void runTimer(double limit, bool inclusive);
    void send(double time);

    SimByteStream& line_;
    int latencyMs_ = kDefaultLatencyMs;
    double phase_ = 0.0;
    std::int64_t nextExpiry_ = 0;  // index of the next expiry still to run
    std::deque<TimedByte> held_;       // received from the line, not yet sent
    std::deque<TimedByte> delivered_;  // at the computer, with their arrival
    double now_ = 0.0;
};
