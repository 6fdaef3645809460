#include "firmware/UpgradeFixture.h"

#include "support/HexFiles.h"
#include "tracer/Identify.h"
#include "tracer/Startup.h"

#include <algorithm>

namespace {
const char* const kNotLoaded = "Firmware did not load successfully.  Please try again.";
const char* const kNothingSent = "Nothing was sent to the tracer.";

// The window after a load that did not complete, with `status` in the status box.
void ExpectFailedState(const SimStation& sim, const std::string& status) {
    const Panel& p = sim.panel;
    EXPECT_EQ(p.text(TextBox::Status), status);
    EXPECT_EQ(p.text(TextBox::Result), "FAIL");
    EXPECT_EQ(p.resultColour(), colours::kRed);
    EXPECT_TRUE(p.isEnabled(Button::UpgradeFirmware));
    EXPECT_TRUE(p.isEnabled(Button::TestTracer));
    EXPECT_TRUE(p.isEnabled(Button::IdentifyTracer));
    EXPECT_TRUE(p.isEnabled(Button::Exit));
    EXPECT_FALSE(sim.panel.busy);
    EXPECT_FALSE(sim.station.operatorState.FirmwareLoaded);
    EXPECT_FALSE(sim.panel.timerEnabled());
}
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

UpgradeFixture::UpgradeFixture()
    : tracer(sim.cradle.tracer()), cycle(sim.station, [] { return 0.5; }), upgrade(sim.station, cycle) {
    FormLoad(sim.station);
    IdentifyTracer(sim.station);
    EXPECT_TRUE(sim.panel.isEnabled(Button::UpgradeFirmware)) << sim.panel.text(TextBox::Status);
    sim.panel.messages.clear();
    sim.panel.textHistory.clear();
    sim.panel.progress.clear();
    sim.panel.progressShown.clear();
    sim.cradle.clearRecord();
}

std::string UpgradeFixture::chooseHandMadeFile(const std::vector<std::uint8_t>& image,
                                               std::uint16_t address) {
    std::string text = hexfiles::DataRecords(image, address) + hexfiles::EndRecord();
    if (text.size() < 25000) text = hexfiles::PadTo(text, 25000);
    const std::string file = sim.folder.write("firmware.hex", text).string();
    choose(file);
    return file;
}

std::vector<SimCradle::WireWrite> UpgradeFixture::frames(std::uint8_t letter) const {
    std::vector<SimCradle::WireWrite> found;
    for (const auto& w : sim.cradle.writes()) {
        if (w.bytes.size() >= 4 && w.bytes[0] == 0x55 && w.bytes[1] == 0x21 &&
            w.bytes[2] == letter) {
            found.push_back(w);
        }
    }
    return found;
}

std::vector<std::uint8_t> UpgradeFixture::tracerFirmware(std::uint16_t address,
                                                         std::size_t length) const {
    const auto& space = tracer.firmware();
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = space[(address + i) % space.size()];
    return bytes;
}

bool UpgradeFixture::statusWasShown(const std::string& text) {
    const auto& h = statusHistory();
    return std::find(h.begin(), h.end(), text) != h.end();
}

std::vector<std::string> UpgradeFixture::progressLines() {
    std::vector<std::string> lines;
    for (const auto& t : statusHistory()) {
        if (t.rfind("Block Load OK: ", 0) == 0) lines.push_back(t);
    }
    return lines;
}

void UpgradeFixture::expectLoadFailedState() { ExpectFailedState(sim, kNotLoaded); }

void UpgradeFixture::expectFileRefusedState() {
    ExpectFailedState(sim, std::string(kNotLoaded) + "\r\n" + kNothingSent);
}
