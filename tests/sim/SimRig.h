#pragma once

#include "base/VirtualClock.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "sim/SimTracer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Frames as the PC sends them (lead, 0x21, letter, length, address, payload).
namespace SimFrames {
constexpr std::uint8_t Normal = 0xFF;
constexpr std::uint8_t Alt = 0x55;

inline Bytes Frame(std::uint8_t lead, char letter, std::uint16_t address, const Bytes& payload) {
    Bytes f;
    f.reserve(6 + payload.size());
    for (std::uint8_t b : {lead, std::uint8_t{0x21}, static_cast<std::uint8_t>(letter),
                           static_cast<std::uint8_t>(5 + payload.size()),
                           static_cast<std::uint8_t>(address & 0xFF),
                           static_cast<std::uint8_t>(address >> 8)}) {
        f.push_back(b);
    }
    for (std::uint8_t b : payload) f.push_back(b);
    return f;
}
inline Bytes Read(std::uint16_t address, std::uint16_t count, std::uint8_t lead = Normal) {
    return Frame(lead, 'R', address,
                 {static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8)});
}
inline Bytes Write(std::uint16_t address, const Bytes& data, std::uint8_t lead = Normal) {
    return Frame(lead, 'W', address, data);
}
inline Bytes Backup(char what, std::uint8_t lead = Normal) {
    return {lead, 0x21, 'b', 0x05, static_cast<std::uint8_t>(what), static_cast<std::uint8_t>(what)};
}
// The load-mode frame: its count says 5 although 7 bytes are sent.
inline Bytes LoadMode(std::uint8_t parameter) {
    return {Alt, 0x21, 'Q', 0x05, parameter, 0x00, 0x00};
}
inline Bytes Reboot(std::uint16_t blocks) {
    return {Alt, 0x21, 'Z', 0x0A, 'N', 'E', 'W', 'F', 'W', static_cast<std::uint8_t>(blocks & 0xFF),
            static_cast<std::uint8_t>(blocks >> 8)};
}
inline std::uint16_t Sum(const Bytes& b, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    std::uint32_t s = 0;
    for (std::size_t i = from; i < b.size() && i < to; ++i) s = (s + b[i]) & 0xFFFF;
    return static_cast<std::uint16_t>(s);
}
inline Bytes WithSum(Bytes data) {
    const std::uint16_t s = Sum(data);
    data.push_back(static_cast<std::uint8_t>(s & 0xFF));
    data.push_back(static_cast<std::uint8_t>(s >> 8));
    return data;
}
inline Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace SimFrames

// The cradle on a virtual clock with the driver calls made by hand, as the link would make them.
struct SimRig {
    // 15 June 2026, 10:00 as a date value.
    static constexpr double Today = 46188.0 + 10.0 / 24.0;
    static constexpr double ByteTime = 1.0 / 1440.0;

    explicit SimRig(const std::string& scenario = "healthy") : cradle(clock) {
        if (!scenario.empty()) {
            EXPECT_TRUE(LoadScenario(cradle, scenario, Today));
        }
    }

    // Opens device `index` and sets it up as the link does.
    void open(int index = 0) {
        ASSERT_EQ(cradle.FT_Open(index, handle), ft::OK);
        ASSERT_EQ(cradle.FT_SetBaudRate(handle, 14400), ft::OK);
        ASSERT_EQ(cradle.FT_SetDataCharacteristics(handle, 8, 0, 0), ft::OK);
        ASSERT_EQ(cradle.FT_SetFlowControl(handle, 0, 0, 0), ft::OK);
        ASSERT_EQ(cradle.FT_SetDtr(handle), ft::OK);
        ASSERT_EQ(cradle.FT_SetRts(handle), ft::OK);
    }

    FT_STATUS write(const Bytes& bytes) {
        std::uint32_t written = 0;
        const FT_STATUS status =
            cradle.FT_Write(handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()), written);
        if (status == ft::OK) {
            EXPECT_EQ(written, bytes.size());
        }
        return status;
    }

    std::uint32_t queued() {
        std::uint32_t n = 0;
        EXPECT_EQ(cradle.FT_GetQueueStatus(handle, n), ft::OK);
        return n;
    }

    // Everything that has arrived so far.
    Bytes readAll() {
        Bytes out(queued());
        std::uint32_t got = 0;
        if (!out.empty()) {
            EXPECT_EQ(cradle.FT_Read(handle, out.data(), out.size(), got), ft::OK);
        }
        out.resize(got);
        return out;
    }

    // Lets `seconds` pass, then takes everything that arrived.
    Bytes collect(double seconds) {
        clock.advance(seconds);
        return readAll();
    }

    void purge() { EXPECT_EQ(cradle.FT_Purge(handle, ft::PURGE_RX), ft::OK); }

    // Sends a frame, drops its echo as the link does (purge 0.03 s after the write), and returns
    // what arrives in the next `seconds`.
    Bytes transact(const Bytes& frame, double seconds = 1.0) {
        purge();
        write(frame);
        clock.advance(0.03);
        purge();
        return collect(seconds);
    }

    SimTracer& tracer() { return cradle.tracer(); }

    VirtualClock clock;
    SimCradle cradle;
    FT_HANDLE handle = nullptr;
};
