#pragma once

#include "base/SteadyClock.h"
#include "sim/UsbChip.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A pseudo-terminal pair: the slave is the "serial port" the driver opens, the master is the
// far end of the cable.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    // Ends the far end: the port behaves like an unplugged device.
    void closeMaster();

    // Writes all of `bytes` to the master.
    bool send(const std::vector<std::uint8_t>& bytes) const;
    // Reads from the master until `count` bytes have come or `seconds` have passed.
    std::vector<std::uint8_t> receive(std::size_t count, double seconds) const;

private:
    int master_ = -1;
    std::string slavePath_;
};

// The simulated cradle and tracer behind a pseudo-terminal, in real time: a thread carries the
// bytes the PC writes into the byte stream with their arrival times, and the stream's bytes
// back to the PC when the cradle's USB chip sends them on (at its default latency).
class PtyCradleRig {
public:
    // `stream` is used by the rig's thread alone until stop() or destruction.
    explicit PtyCradleRig(SimByteStream& stream);
    ~PtyCradleRig();

    bool ok() const { return pty_.ok(); }
    const std::string& port() const { return pty_.slavePath(); }
    void stop();

    struct WireByte {
        double time;  // seconds since the rig started, when the byte reached the far end
        std::uint8_t byte;
    };
    // The bytes the PC has written so far.
    std::vector<WireByte> wire() const;
    std::vector<std::uint8_t> wireBytes() const;
    void clearWire();

private:
    void run();

    PtyPair pty_;
    SimByteStream& stream_;
    UsbChip chip_{stream_};
    SteadyClock clock_;
    double start_ = 0.0;
    std::atomic<bool> running_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<WireByte> wire_;
};
