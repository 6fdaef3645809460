#pragma once

#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/VirtualClock.h"
#include "sim/Scenarios.h"
#include "sim/SimCradle.h"
#include "support/FakePanel.h"
#include "support/TempFolder.h"
#include "tracer/Station.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The simulated cradle with a look at every write before it goes out, so that a test can arm a
// fault knob for the answer to one particular frame (the knobs otherwise apply to the next
// answers, whichever frames they belong to).
class HookedCradle : public SimCradle {
public:
    using SimCradle::SimCradle;

    std::function<void(const std::vector<std::uint8_t>& bytes)> beforeWrite;

    FT_STATUS FT_Write(FT_HANDLE handle, const std::uint8_t* buffer, std::uint32_t length,
                       std::uint32_t& bytesWritten) override {
        if (beforeWrite && buffer != nullptr) {
            beforeWrite(std::vector<std::uint8_t>(buffer, buffer + length));
        }
        return SimCradle::FT_Write(handle, buffer, length, bytesWritten);
    }
};

// As SimStation (15 June 2026 10:00 at clock time 0), over the hooked cradle.
struct HookedSimStation {
    explicit HookedSimStation(const std::string& scenario)
        : localTime(clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0})),
          cradle(clock),
          panel(clock),
          station(clock, panel, localTime, cradle, folder.path()) {
        LoadScenario(cradle, scenario, localTime.now());
    }

    bool open() { return station.link.OpenInterface(); }

    // The tracer stays silent to the next `times` write frames to `address` (two address bytes
    // after the 'W').
    void dropWritesTo(std::uint16_t address, int times) {
        cradle.beforeWrite = [this, address,
                              left = times](const std::vector<std::uint8_t>& b) mutable {
            if (left > 0 && IsWriteTo(b, address)) {
                --left;
                cradle.dropAnswers(1);
            }
        };
    }

    static bool IsWriteTo(const std::vector<std::uint8_t>& bytes, std::uint16_t address) {
        return bytes.size() >= 6 && bytes[1] == 0x21 && bytes[2] == 0x57 &&
               bytes[4] == (address & 0xFF) && bytes[5] == (address >> 8);
    }

    TempFolder folder;
    VirtualClock clock;
    ClockLocalTime localTime;
    HookedCradle cradle;
    FakePanel panel;
    Station station;
};
