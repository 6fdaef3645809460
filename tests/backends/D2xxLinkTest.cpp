// The link on the vendor's library (the stand-in loaded at run time), in virtual time: the
// optional calls where the library has them, and a library without them (as outside Windows)
// that still opens the cradle and skips the driver reload of recovery.
#include "LogCapture.h"
#include "backends/standin/StandinControl.h"

#include "link/D2XX.h"
#include "link/FrameBuffers.h"
#include "link/backends/D2xxLibraryDriver.h"
#include "platform/SharedLibrary.h"
#include "support/FakePanel.h"
#include "tracer/NotConnectedStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Nothing() { return {}; }

struct LibraryLink {
    explicit LibraryLink(const char* library)
        : driver(capture.log, library, &Nothing, &Nothing), panel(capture.clock),
          link(driver, capture.clock, panel, buffers, ft::DEFAULT_PRODUCT_ID_BASE, &capture.log) {
        std::string error;
        EXPECT_TRUE(control.load(library, error)) << error;
        state = reinterpret_cast<StandinStateFn>(control.symbol("Standin_State"))();
        state->reset();
        state->devices = {"VANTO USB Interface"};
    }

    std::vector<std::string> callNames() const {
        std::vector<std::string> names;
        for (const StandinCall& call : state->calls) names.push_back(call.name);
        return names;
    }
    const StandinCall* first(const std::string& name) const {
        for (const StandinCall& call : state->calls) {
            if (call.name == name) return &call;
        }
        return nullptr;
    }

    LogCapture capture;
    SharedLibrary control;
    StandinState* state = nullptr;
    D2xxLibraryDriver driver;
    FakePanel panel;
    FrameBuffers buffers;
    D2XX link;
};

TEST(D2xxLink, TheCompleteLibraryGetsTheProductIdsALatencyTimerAndTimeouts) {
    LibraryLink rig(TRACER_D2XX_STANDIN);
    ASSERT_TRUE(rig.link.OpenInterface());

    const std::vector<std::string> names = rig.callNames();
    ASSERT_FALSE(names.empty());
    // Announced before the first listing.
    EXPECT_EQ(std::count(names.begin(), names.end(), "FT_SetVIDPID"), 7);
    EXPECT_EQ(names.front(), "FT_SetVIDPID");
    const StandinCall* latency = rig.first("FT_SetLatencyTimer");
    ASSERT_NE(latency, nullptr);
    EXPECT_EQ(latency->args[1], 2u);
    const StandinCall* timeouts = rig.first("FT_SetTimeouts");
    ASSERT_NE(timeouts, nullptr);
    EXPECT_EQ(timeouts->args[1], 1000u);
    EXPECT_EQ(timeouts->args[2], 2000u);
    EXPECT_TRUE(rig.capture.errors().empty());
}

TEST(D2xxLink, ALibraryWithoutTheOptionalCallsOpensTheCradleAndSkipsTheReload) {
    for (const char* library : {TRACER_D2XX_STANDIN, TRACER_D2XX_STANDIN_MINIMAL}) {
        const bool complete = std::string(library) == TRACER_D2XX_STANDIN;
        SCOPED_TRACE(library);
        LibraryLink rig(library);
        ASSERT_TRUE(rig.link.OpenInterface());
        EXPECT_TRUE(rig.capture.errors().empty());

        // The cradle stops opening: the recovery reloads the driver only where it can.
        rig.link.CloseAll();
        rig.state->results["FT_Open"] = std::deque<std::uint32_t>(20, ft::DEVICE_NOT_OPENED);
        rig.state->calls.clear();
        EXPECT_FALSE(rig.link.RecoverInterface());

        const std::vector<std::string> names = rig.callNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "FT_Reload"), complete ? 1 : 0);
        ASSERT_EQ(rig.panel.messages.size(), 1u);
        EXPECT_EQ(rig.panel.messages[0].title, "USB Port Error");
    }
}

// Without its library the link neither opens nor calls the driver corrupt: the refusal names the
// library, and the status under "No Caldrix USB Devices Found!" says what to do.
TEST(D2xxLink, AMissingLibraryIsToldAsSuchNotAsACorruptDriver) {
    LogCapture capture;
    const std::string library = "/nonexistent/libftd2xx-missing.so";
    D2xxLibraryDriver driver(capture.log, library, &Nothing, &Nothing);
    FakePanel panel(capture.clock);
    FrameBuffers buffers;
    D2XX link(driver, capture.clock, panel, buffers, ft::DEFAULT_PRODUCT_ID_BASE, &capture.log);

    link.NoDeviceMsgShown = true;  // as Refresh USB has it
    EXPECT_FALSE(link.OpenInterface());
    EXPECT_EQ(link.Refusal.reason, OpenRefusal::Reason::LibraryMissing);
    EXPECT_FALSE(link.RecoverInterface());
    EXPECT_TRUE(panel.messages.empty()) << panel.messages[0].text;
    EXPECT_EQ(link.Refusal.reason, OpenRefusal::Reason::LibraryMissing);
    EXPECT_EQ(NotConnectedStatus(link.Refusal),
              "No Caldrix USB Devices Found!\r\nThe driver library " + library +
                  " cannot be loaded. Install the cradle chip maker's D2XX driver, or set "
                  "Driver=serial in Interface.ini, then click Refresh USB.");
}

}  // namespace
