#pragma once

#include "ScriptedDriver.h"

#include "base/VirtualClock.h"
#include "link/D2XX.h"
#include "link/FrameBuffers.h"
#include "link/Transactions.h"
#include "support/FakePanel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The link on a scripted driver in virtual time. A table test builds one per row.
struct LinkRig {
    LinkRig() : panel(clock), driver(clock), link(driver, clock, panel, buffers),
                transactions(link, clock, buffers) {}
    LinkRig(const LinkRig&) = delete;
    LinkRig& operator=(const LinkRig&) = delete;

    // Opens slot 0 on the scripted listing and forgets the calls made so far.
    bool openPort() {
        const bool ok = link.OpenInterface();
        driver.calls.clear();
        driver.writes.clear();
        return ok;
    }

    void setFrame(std::vector<std::uint8_t> frame) {
        buffers.TxBuf = std::move(frame);
        buffers.TxLen = static_cast<std::int32_t>(buffers.TxBuf.size());
    }

    std::vector<std::uint8_t> received() const {
        return {buffers.RxBuf.begin(), buffers.RxBuf.begin() + buffers.RxLen};
    }

    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : panel.messages) texts.push_back(m.text);
        return texts;
    }

    VirtualClock clock;
    FakePanel panel;
    ScriptedDriver driver;
    FrameBuffers buffers;
    D2XX link;
    Transactions transactions;
};

class LinkFixture : public ::testing::Test, public LinkRig {};

// `data` followed by its 16-bit sum, low byte first.
inline std::vector<std::uint8_t> WithChecksum(std::vector<std::uint8_t> data) {
    unsigned sum = 0;
    for (auto b : data) sum = (sum + b) & 0xFFFFu;
    data.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    data.push_back(static_cast<std::uint8_t>(sum >> 8));
    return data;
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Texts of the link's message boxes.
namespace linktext {
inline const std::string kNoDevice = "No Caldrix USB Devices Detected!";
inline const std::string kNoDeviceTitle = "No USB Interface Found";
inline const std::string kTooManyTitle = "Too Many USB Interfaces Found";
inline const std::string kTooManyRadio =
    "More than 1 VTRX Interfaces detected!   Sorvik supports only 1 connection at a time.   "
    "Unplug one interface!";
inline const std::string kTooManyWired =
    "More than 1 VANTO Interfaces detected!   Sorvik supports only 1 connection at a time.   "
    "Unplug one interface!";
inline const std::string kDriverCorrupt =
    "Caldrix USB Device Driver is corrupt and requires re-installation!";
inline const std::string kDriverCorruptTitle = "USB Driver Error";
inline const std::string kPortNotResponding =
    "USB Port is not responding or the Port is in use by another application!  Try unplugging "
    "it for a few seconds and plugging it back in.";
inline const std::string kPortNotRespondingTitle = "USB Port Error";
}  // namespace linktext
