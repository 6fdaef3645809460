#include "support/PtyRig.h"

#include "base/LocalTime.h"
#include "base/OleDate.h"
#include "base/SteadyClock.h"
#include "base/VirtualClock.h"
#include "link/backends/qt/SerialPortDriver.h"
#include "sim/Scenarios.h"
#include "sim/SimByteStream.h"
#include "sim/SimCradle.h"
#include "sim/SimTracer.h"
#include "support/FakePanel.h"
#include "support/TempFolder.h"
#include "tracer/Identify.h"
#include "tracer/Station.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kCradleDescription = "VANTO Bench Cradle";

// The header read frame: 'R' at address 0 for 290 bytes.
const std::vector<std::uint8_t> kHeaderReadFrame = {0xFF, 0x21, 0x52, 0x07, 0x00, 0x00, 0x22, 0x01};

// A whole station in real time on the serial driver, whose port is a pseudo-terminal with the
// simulated cradle and tracer of a scenario at its far end.
struct PtyStation {
    explicit PtyStation(const std::string& scenario)
        : loaded(LoadScenario(cradle, scenario, localTime.now())),
          expectedHeader(cradle.tracer().header()),
          rig(cradle.stream()),
          driver(rig.port(), kCradleDescription) {}

    // Sends `frame` through SendCommand expecting `dataBytes` back.
    std::int16_t send(const std::vector<std::uint8_t>& frame, std::int32_t dataBytes) {
        station.buffers.TxBuf = frame;
        station.buffers.TxLen = static_cast<std::int32_t>(frame.size());
        return station.transactions.SendCommand(ExpectedAnswer::Data(dataBytes));
    }

    TempFolder folder;
    VirtualClock idle;  // the recording panel's timer; the link waits on the real clock
    SteadyClock clock;
    ClockLocalTime localTime{clock, OleDate::fromParts({2026, 6, 15, 10, 0, 0})};
    SimCradle cradle{idle};  // holds the scenario; its byte stream serves the pseudo-terminal
    bool loaded;
    std::vector<std::uint8_t> expectedHeader;
    PtyCradleRig rig;
    SerialPortDriver driver;
    FakePanel panel{idle};
    Station station{clock, panel, localTime, driver, folder.path()};
};

TEST(SerialLink, OpenInterfaceReportsTheConfiguredDescription) {
    PtyStation s("healthy");
    ASSERT_TRUE(s.loaded);
    ASSERT_TRUE(s.rig.ok());

    ASSERT_TRUE(s.station.link.OpenInterface());
    EXPECT_TRUE(s.station.link.PortOpen[0]);
    EXPECT_EQ(s.station.link.DeviceCount, 1);
    EXPECT_EQ(s.station.link.DeviceDescription[0], kCradleDescription);
    EXPECT_TRUE(s.panel.messages.empty());
    // The open port answers its modem status: opening again keeps it.
    FT_HANDLE handle = s.station.link.FtHandle[0];
    ASSERT_TRUE(s.station.link.OpenInterface());
    EXPECT_EQ(s.station.link.FtHandle[0], handle);
}

TEST(SerialLink, HeaderReadArrivesWhole) {
    PtyStation s("healthy");
    ASSERT_TRUE(s.station.link.OpenInterface());
    ASSERT_EQ(s.send(kHeaderReadFrame, 290), 0);
    EXPECT_FALSE(s.station.transactions.CommFailed);
    ASSERT_EQ(s.station.buffers.RxLen, 290);
    ASSERT_GE(s.station.buffers.RxBuf.size(), 290u);
    EXPECT_EQ(std::vector<std::uint8_t>(s.station.buffers.RxBuf.begin(),
                                        s.station.buffers.RxBuf.begin() + 290),
              s.expectedHeader);
    EXPECT_EQ(s.rig.wireBytes(), kHeaderReadFrame);
}

TEST(SerialLink, AlternativeLeadGoesOutAsLoneByteThenFrame) {
    PtyStation s("needs-upgrade");
    ASSERT_TRUE(s.loaded);
    ASSERT_TRUE(s.station.link.OpenInterface());
    ASSERT_EQ(s.send(kHeaderReadFrame, 290), 0);
    EXPECT_TRUE(s.station.transactions.VT5Mode);
    EXPECT_EQ(s.station.buffers.RxLen, 290);

    std::vector<std::uint8_t> expected = kHeaderReadFrame;
    expected.push_back(0xFF);
    expected.push_back(0x55);
    expected.insert(expected.end(), kHeaderReadFrame.begin() + 1, kHeaderReadFrame.end());
    const std::vector<PtyCradleRig::WireByte> wire = s.rig.wire();
    ASSERT_EQ(s.rig.wireBytes(), expected);

    // The lone 0xFF leaves by itself; the frame follows after the link's pause of 0.02 s.
    const std::size_t lone = kHeaderReadFrame.size();
    EXPECT_GE(wire[lone + 1].time - wire[lone].time, 0.015);
}

TEST(SerialLink, IdentifyTracerSucceeds) {
    PtyStation s("healthy");
    ASSERT_TRUE(s.station.link.OpenInterface());

    IdentifyTracer(s.station);

    EXPECT_EQ(s.panel.text(TextBox::Result), "SUCCESS");
    EXPECT_EQ(s.panel.resultColour(), colours::kGreen);
    EXPECT_EQ(s.panel.text(TextBox::SN), s.station.header.Info.SerialNumber);
    EXPECT_EQ(s.station.header.Info.SerialNumber, "VT300123");
    EXPECT_NE(s.panel.text(TextBox::Status).find("Tracer Identified."), std::string::npos);
}

}  // namespace
