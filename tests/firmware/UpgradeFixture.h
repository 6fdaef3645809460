#pragma once

#include "firmware/FirmwareUpgrade.h"
#include "sim/SimTracer.h"
#include "support/SimStation.h"
#include "testcycle/TestCycle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A station with the "needs-upgrade" tracer, started and identified as an operator would before
// clicking "Upgrade Firmware", with the wire record cleared.
class UpgradeFixture : public ::testing::Test {
protected:
    UpgradeFixture();

    // A firmware file of `image` at `address`, written by hand (16 bytes a record) and lengthened
    // with a non-record line to at least 25,000 bytes; the dialog will choose it.
    std::string chooseHandMadeFile(const std::vector<std::uint8_t>& image, std::uint16_t address);
    // The dialog will choose `file`.
    void choose(const std::string& file) { sim.panel.fileChoice = file; }

    // The frames written with the 0x55 lead and this command letter, in order.
    std::vector<SimCradle::WireWrite> frames(std::uint8_t letter) const;
    // The tracer's firmware space from `address`, `length` bytes.
    std::vector<std::uint8_t> tracerFirmware(std::uint16_t address, std::size_t length) const;
    // Every text the status box was given.
    const std::vector<std::string>& statusHistory() { return sim.panel.textHistory[TextBox::Status]; }
    bool statusWasShown(const std::string& text);
    // The status lines of acknowledged blocks, in order.
    std::vector<std::string> progressLines();

    // Lets the test run that follows a completed load go to its end.
    void runFollowUpTest() { sim.clock.advance(20.0); }

    // Checks the window after a load that did not complete.
    void expectLoadFailedState();
    // Checks the window after a file that was refused before anything was sent.
    void expectFileRefusedState();

    SimStation sim{"needs-upgrade"};
    SimTracer& tracer;
    TestCycle cycle;
    FirmwareUpgrade upgrade;
};

// Bytes of a frame as a vector, for comparisons.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values);
