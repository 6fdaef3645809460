#pragma once

#include "sim/AnswerFaults.h"
#include "sim/FrameSplitter.h"
#include "sim/SimTracer.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <vector>

// The serial line between the PC and the cradle with its tracer, as a stream of timed bytes.
// The PC's bytes go out one after another at 14400 baud (10 bits a byte); the cradle echoes each
// one back as it passes, ends the echo of every complete frame with "HV" and hands the frame to
// the tracer, whose answer follows after the tracer's own delay. All bytes back to the PC share
// one line, so none arrives before the one in front of it has been sent.
//
// Nothing runs by itself: every call names the clock time it is made at (times never go back),
// and the model catches up to it. One thread; works with a virtual or a real clock. The bytes
// back reach the PC through the cradle's USB chip (UsbChip); the simulated FTDI cradle is the
// driver face of both, and a pseudo-terminal rig can drive them directly.
class SimByteStream {
public:
    static constexpr double kByteSeconds = 1.0 / 1440.0;

    struct TimedByte {
        // When the byte has come back (to the cradle's USB chip) or passed (into the cradle).
        double due;
        std::uint8_t byte;
    };

    SimByteStream() = default;

    SimTracer& tracer() { return tracer_; }
    const SimTracer& tracer() const { return tracer_; }
    // No tracer in the cradle: frames are echoed with "HV", nothing answers. A tracer taken out
    // sends nothing that it had not begun to send.
    void setTracerPresent(bool present);
    bool tracerPresent() const { return tracerPresent_; }
    AnswerFaults& faults() { return faults_; }

    // --- The PC's side ------------------------------------------------------------------------------
    // The PC writes `length` bytes at `time`; they queue behind bytes still going out.
    void write(double time, const std::uint8_t* data, std::size_t length);
    // Takes every byte that has come off the line back by `time`, with its due time (for the
    // cradle's USB chip, which passes them on to the PC).
    std::vector<TimedByte> takeDue(double time);
    // Throws away the PC's bytes that have not gone out by `time`.
    void discardUnsent(double time);
    // The earliest time at which something may next arrive or happen (+infinity: nothing).
    double nextDueTime() const;

    // Brings the line, the cradle and the tracer up to `time`.
    void advanceTo(double time);

    // --- The cable ---------------------------------------------------------------------------------
    // Everything on the way is lost; until reconnect() nothing passes.
    void disconnect(double time);
    void reconnect();
    bool connected() const { return connected_; }
    // The line goes dead right after the `frames`-th complete frame from now has passed the
    // cradle (the tracer still gets that frame; nothing comes back).
    void disconnectAfterFrames(int frames) { disconnectAfterFrames_ = frames; }
    // When a fault knob (frame count or the tracer) pulled the cable: its time, reported once.
    std::optional<double> takeDisconnectEvent();

    // Frames the cradle has passed to the tracer side so far.
    int framesPassed() const { return framesPassed_; }

private:
    void passByte(const TimedByte& sent);
    void frameComplete(const std::vector<std::uint8_t>& frame, double time);
    // Puts bytes on the line back to the PC; the first may start sending at `readyStart`.
    void emit(double readyStart, const std::vector<std::uint8_t>& bytes);
    void pullCable(double time);

    SimTracer tracer_;
    bool tracerPresent_ = true;
    AnswerFaults faults_;
    FrameSplitter splitter_;

    std::deque<TimedByte> toCradle_;  // the PC's bytes, with the time each has passed
    double toCradleFree_ = 0.0;       // when the PC's line is free again
    std::deque<TimedByte> toPc_;      // bytes back to the PC, in arrival order
    double toPcFree_ = 0.0;           // when the line back to the PC is free again
    // Answers waiting for the tracer's delay: start time -> bytes (equal times keep their order).
    std::multimap<double, std::vector<std::uint8_t>> answers_;

    bool connected_ = true;
    int disconnectAfterFrames_ = 0;
    std::optional<double> disconnectEvent_;
    int framesPassed_ = 0;
};
