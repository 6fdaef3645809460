#pragma once

#include "link/DriverCall.h"
#include "link/FtdiDriver.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

class VirtualClock;

// A driver whose every answer the test sets: the device listing, failing calls, the modem status
// word and the bytes that arrive in the receive queue at given virtual times. Unlike the
// simulated cradle it models no tracer; it gives the link the driver behaviour a test needs.
class ScriptedDriver : public FtdiDriver {
public:
    explicit ScriptedDriver(VirtualClock& clock);

    // --- Script -------------------------------------------------------------------------------
    std::vector<std::string> devices{"VANTO USB Interface"};
    // Count reported by the listing when set (independent of `devices`).
    std::optional<std::uint32_t> listedCount;
    std::uint32_t modemStatus = 0;
    // The cradle's echo of every write (and "HV" after each frame) lands in the queue at once.
    bool echo = true;
    // Answers to the next frames (writes longer than one byte), in order; nothing = silence.
    std::deque<std::optional<std::vector<std::uint8_t>>> answers;
    double answerDelay = 0.1;  // seconds from the write to the answer's arrival
    // Extra bytes a read claims beyond those it was asked for.
    std::uint32_t overreport = 0;
    // The receive queue refills itself after every purge (a line that never falls quiet).
    bool queueKeepsRefilling = false;

    // Listing device `index` by its description fails this many more times.
    std::map<std::uint32_t, int> failListingOf;
    // FT_Write reports this many bytes fewer than it was given.
    std::uint32_t shortWrite = 0;

    // The named call fails the next `count` times with `status`.
    void failCall(DriverCall call, int count, FT_STATUS status = ft::IO_ERROR);
    // `bytes` arrive in the receive queue at virtual time `at`.
    void arriveAt(double at, std::vector<std::uint8_t> bytes);
    FT_HANDLE handleOf(int index);

    // --- Record ---------------------------------------------------------------------------------
    struct Write {
        double time;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Write> writes;
    std::vector<DriverCall> calls;           // every call, in order
    std::vector<std::uint32_t> readLengths;  // lengths asked for by each FT_Read
    std::vector<std::pair<std::uint16_t, std::uint16_t>> reloads;  // vendor, product
    std::vector<std::pair<std::uint32_t, std::uint32_t>> vidPids;  // vendor, product
    std::optional<std::uint8_t> latencyTimerMs;                     // as last set
    std::optional<std::pair<std::uint32_t, std::uint32_t>> timeouts;  // read, write (ms)
    std::array<bool, 8> open{};
    std::map<std::string, bool> lines;  // "DTR", "RTS": last state driven
    int count(DriverCall call) const;
    std::size_t queued() const { return rx_.size(); }

    // --- FtdiDriver -----------------------------------------------------------------------------
    FT_STATUS FT_ListDevicesCount(std::uint32_t& count) override;
    FT_STATUS FT_ListDevicesByIndex(std::uint32_t index, char (&description)[256]) override;
    FT_STATUS FT_Open(int index, FT_HANDLE& handle) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baud) override;
    FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                        std::uint8_t stopBits, std::uint8_t parity) override;
    FT_STATUS FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flow, std::uint8_t xon,
                                std::uint8_t xoff) override;
    FT_STATUS FT_SetDtr(FT_HANDLE handle) override;
    FT_STATUS FT_ClrDtr(FT_HANDLE handle) override;
    FT_STATUS FT_SetRts(FT_HANDLE handle) override;
    FT_STATUS FT_ClrRts(FT_HANDLE handle) override;
    FT_STATUS FT_GetModemStatus(FT_HANDLE handle, std::uint32_t& status) override;
    FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& bytesWaiting) override;
    FT_STATUS FT_Purge(FT_HANDLE handle, std::uint32_t mask) override;
    FT_STATUS FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length,
                      std::uint32_t& bytesRead) override;
    FT_STATUS FT_Write(FT_HANDLE handle, const std::uint8_t* buffer, std::uint32_t length,
                       std::uint32_t& bytesWritten) override;
    FT_STATUS FT_Reload(std::uint16_t vendorId, std::uint16_t productId) override;
    FT_STATUS FT_Rescan() override;
    FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) override;
    FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                             std::uint32_t writeTimeoutMs) override;
    FT_STATUS FT_SetVIDPID(std::uint32_t vendorId, std::uint32_t productId) override;

    // Settings the port was given.
    std::uint32_t baud = 0;
    std::array<int, 3> dataCharacteristics{-1, -1, -1};
    std::array<int, 3> flowControl{-1, -1, -1};

private:
    // Records the call; returns the scripted failure status, or OK.
    FT_STATUS enter(DriverCall call);
    // Index of an open handle, or -1.
    int openIndex(FT_HANDLE handle) const;

    VirtualClock& clock_;
    std::array<char, 8> tokens_{};
    std::map<DriverCall, std::pair<int, FT_STATUS>> failures_;
    std::deque<std::uint8_t> rx_;
};
