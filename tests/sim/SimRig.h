#pragma once

#include "base/VirtualClock.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "sim/SimTracer.h"
#include "support/Wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = frames::Bytes;


// The cradle on a virtual clock with the driver calls made by hand, as the link would make them.
struct SimRig {
    // 15 June 2026, 10:00 as a date value.
    static constexpr double kToday = 46188.0 + 10.0 / 24.0;
    static constexpr double kByteTime = 1.0 / 1440.0;

    explicit SimRig(const std::string& scenario = "healthy") : cradle(clock) {
        if (!scenario.empty()) {
            EXPECT_TRUE(LoadScenario(cradle, scenario, kToday));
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

    // Sends a frame, drops its echo as the link does (purged 0.03 s after the write, or once
    // the cradle's USB chip has passed all of it on), and returns what arrives in the next
    // `seconds`.
    Bytes transact(const Bytes& frame, double seconds = 1.0) {
        purge();
        write(frame);
        clock.advance(0.03);
        for (int polls = 0; queued() < frame.size() + 2 && polls < 50; ++polls) clock.advance(0.002);
        purge();
        return collect(seconds);
    }

    SimTracer& tracer() { return cradle.tracer(); }

    VirtualClock clock;
    SimCradle cradle;
    FT_HANDLE handle = nullptr;
};
