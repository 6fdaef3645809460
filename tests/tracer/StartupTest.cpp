// Start-up, Exit, unload, Refresh USB and RAM Write on the simulated cradle.

#include "support/ButtonStates.h"
#include "support/SimStation.h"

#include "tracer/Identify.h"
#include "tracer/Startup.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const kNoInterfaceStatus = "No Caldrix USB Devices Found!";

ButtonStates EnabledStates(const FakePanel& panel) {
    return ReadButtonStates([&](Button b) { return panel.isEnabled(b); });
}

}  // namespace

TEST(FormLoad, WithInterfaceConnectsAndSetsTheDefaults) {
    SimStation sim;
    sim.cradle.setDevices({"Caldrix Cradle 7"});
    Station& s = sim.station;
    s.header.TracerType = 0;
    s.display.TempUnit = "F";

    FormLoad(s);

    EXPECT_EQ(sim.panel.text(TextBox::Status), "Caldrix Cradle 7 Connected.");
    EXPECT_EQ(EnabledStates(sim.panel), kConnectedIdle);
    EXPECT_TRUE(sim.panel.messages.empty());
    EXPECT_TRUE(s.link.PortOpen[0]);
    EXPECT_TRUE(s.SingleByteCodePage);
    EXPECT_EQ(s.operatorState.ErrLine, 1);
    EXPECT_EQ(s.operatorState.TestStep, 1);
    EXPECT_EQ(s.header.TracerType, kTracerTypeVANTO);
    EXPECT_EQ(s.display.TempFormat, "###0.00");
    EXPECT_EQ(s.display.TempUnit, "°C");
    EXPECT_EQ(s.display.HumidityFormat, "###0.00");
    EXPECT_EQ(s.display.HumidityUnit, "% RH");
    EXPECT_EQ(s.display.PressureFormat, "###0.00");
    EXPECT_EQ(s.display.PressureUnit, "PSIA");
    EXPECT_EQ(s.display.DecimalSeparator, ".");
}

TEST(FormLoad, WithoutInterfaceLeavesOnlyRefreshEnabled) {
    SimStation sim("no-interface");
    FormLoad(sim.station);

    EXPECT_EQ(sim.panel.text(TextBox::Status), kNoInterfaceStatus);
    EXPECT_EQ(EnabledStates(sim.panel), kNotConnected);
    EXPECT_EQ(sim.panel.messageTitles(), std::vector<std::string>{"No USB Interface Found"});
    EXPECT_EQ(sim.station.operatorState.ErrLine, 1);
    EXPECT_EQ(sim.station.header.TracerType, kTracerTypeVANTO);
}

TEST(FormLoad, ReadsTheBatterySettingsOfTheProgramFolder) {
    SimStation sim;
    sim.folder.write("Battery.ini",
                     "[Battery]\r\nHourly=0.03\r\nWake=0\r\nReading=0\r\nScale=0\r\nCapacity=0\r\n");
    FormLoad(sim.station);
    EXPECT_FLOAT_EQ(sim.station.battery.BatteryHourlyDrain, 0.03f);
    EXPECT_FLOAT_EQ(sim.station.battery.BatteryCapacity, 48.0f);
    EXPECT_FALSE(sim.folder.exists("ErrLog.txt"));
}

TEST(FormLoad, MissingBatteryFileIsLoggedAtStartUpStep) {
    SimStation sim;
    FormLoad(sim.station);
    const std::string log = sim.folder.read("ErrLog.txt");
    EXPECT_NE(log.find("Form = frmControl\tSub = InitVT3Battery\tLine = 0"), std::string::npos)
        << log;
    EXPECT_FLOAT_EQ(sim.station.battery.BatteryHourlyDrain, 0.022f);
}

TEST(ExitProgram, ClosesTheOpenDeviceThenEndsTheProgram) {
    SimStation sim;
    ASSERT_TRUE(sim.open());
    sim.cradle.clearRecord();

    ExitProgram(sim.station);

    EXPECT_EQ(sim.cradle.callCount(DriverCall::Close), 1);
    EXPECT_FALSE(sim.station.link.PortOpen[0]);
    EXPECT_EQ(sim.station.link.FtHandle[0], nullptr);
    EXPECT_TRUE(sim.panel.ended);
}

TEST(ExitProgram, WithNoOpenDeviceMakesNoDriverCall) {
    SimStation sim;
    ExitProgram(sim.station);
    EXPECT_EQ(sim.cradle.totalCalls(), 0);
    EXPECT_TRUE(sim.panel.ended);
}

TEST(UnloadWindow, ClosesTheDeviceWithoutEndingTheProgram) {
    SimStation sim;
    ASSERT_TRUE(sim.open());
    sim.cradle.clearRecord();

    UnloadWindow(sim.station);

    EXPECT_EQ(sim.cradle.callCount(DriverCall::Close), 1);
    EXPECT_FALSE(sim.station.link.PortOpen[0]);
    EXPECT_FALSE(sim.panel.ended);
}

TEST(RefreshUSB, InterfaceNamedVantoIsReopenedThroughTheWriteRecovery) {
    SimStation sim;
    sim.cradle.setDevices({"CALDRIX VANTO USB"});
    FormLoad(sim.station);
    sim.panel.enableAll(false);
    sim.panel.setEnabled(Button::RefreshUSB, true);
    sim.cradle.clearRecord();
    const double start = sim.clock.now();

    RefreshUSB(sim.station);

    // The status box is emptied and repainted first, the connected line comes last.
    ASSERT_GE(sim.panel.textHistory[TextBox::Status].size(), 2u);
    EXPECT_EQ(sim.panel.textHistory[TextBox::Status].end()[-2], "");
    EXPECT_GE(sim.panel.repaints[TextBox::Status], 1);
    EXPECT_EQ(sim.panel.text(TextBox::Status), "CALDRIX VANTO USB Connected.");
    EXPECT_EQ(sim.cradle.callCount(DriverCall::Close), 1);
    EXPECT_EQ(sim.cradle.callCount(DriverCall::Open), 1);
    EXPECT_EQ(sim.cradle.callCount(DriverCall::Write), 0);
    EXPECT_GE(sim.clock.now() - start, 2.25);
    EXPECT_TRUE(sim.station.link.PortOpen[0]);
    EXPECT_EQ(EnabledStates(sim.panel), kConnectedIdle);
    EXPECT_FALSE(sim.panel.busy);
    EXPECT_TRUE(sim.panel.messages.empty());
    // A write with nothing to send leaves the flag as the refresh set it.
    EXPECT_TRUE(sim.station.link.NoDeviceMsgShown);
}

// Only a description with "VANTO" in capitals closes the interface first.
TEST(RefreshUSB, OtherInterfaceOnlyHasItsReceiveQueueEmptied) {
    for (const std::string description : {"USB Serial Converter", "Caldrix Vanto USB"}) {
        SCOPED_TRACE(description);
        SimStation sim;
        sim.cradle.setDevices({description});
        FormLoad(sim.station);
        const FT_HANDLE handle = sim.station.link.FtHandle[0];
        sim.cradle.clearRecord();
        const double start = sim.clock.now();
        // What the operator sees during the first pause.
        bool busyWhileWaiting = false;
        std::string statusWhileWaiting = "not looked at";
        sim.clock.schedule(start + 0.2, [&] {
            busyWhileWaiting = sim.panel.busy;
            statusWhileWaiting = sim.panel.text(TextBox::Status);
        });

        RefreshUSB(sim.station);

        EXPECT_TRUE(busyWhileWaiting);
        EXPECT_EQ(statusWhileWaiting, "");
        EXPECT_EQ(sim.cradle.callCount(DriverCall::Close), 0);
        EXPECT_EQ(sim.cradle.callCount(DriverCall::Open), 0);
        EXPECT_EQ(sim.cradle.callCount(DriverCall::ListDevicesCount), 0);
        EXPECT_EQ(sim.cradle.callCount(DriverCall::Write), 0);
        EXPECT_GE(sim.cradle.callCount(DriverCall::GetQueueStatus), 1);
        EXPECT_EQ(sim.station.link.FtHandle[0], handle);
        EXPECT_GE(sim.clock.now() - start, 0.25);
        EXPECT_LT(sim.clock.now() - start, 1.0);
        EXPECT_EQ(sim.panel.text(TextBox::Status), description + " Connected.");
        EXPECT_FALSE(sim.panel.busy);
    }
}

TEST(RefreshUSB, FindingNothingShowsTheStatusLineOnlyAndKeepsTheButtons) {
    SimStation sim("no-interface");
    FormLoad(sim.station);
    sim.panel.messages.clear();

    RefreshUSB(sim.station);

    EXPECT_EQ(sim.panel.text(TextBox::Status), kNoInterfaceStatus);
    EXPECT_EQ(EnabledStates(sim.panel), kNotConnected);
    EXPECT_TRUE(sim.panel.messages.empty());
    EXPECT_FALSE(sim.station.link.PortOpen[0]);
    EXPECT_FALSE(sim.panel.busy);
}

TEST(RefreshUSB, UnpluggedInterfaceIsReportedMissing) {
    SimStation sim;
    sim.cradle.setDevices({"CALDRIX VANTO USB"});
    FormLoad(sim.station);
    sim.cradle.setPlugged(false);

    RefreshUSB(sim.station);

    EXPECT_EQ(sim.panel.text(TextBox::Status), kNoInterfaceStatus);
    EXPECT_FALSE(sim.station.link.PortOpen[0]);
    EXPECT_TRUE(sim.panel.messages.empty());
}

TEST(RAMWrite, SendsTheFrameAndTheTracerAcknowledges) {
    SimStation sim;
    ASSERT_TRUE(sim.open());
    sim.cradle.clearRecord();

    RAMWrite(sim.station);

    ASSERT_EQ(sim.cradle.writes().size(), 1u);
    EXPECT_EQ(sim.cradle.writes()[0].bytes,
              (std::vector<std::uint8_t>{0xFF, 0x21, 0x5A, 0x04, 0x00}));
    EXPECT_EQ(sim.station.buffers.TxBuf.size(), 6u);
    EXPECT_EQ(sim.station.buffers.TxLen, 5);
    EXPECT_FALSE(sim.station.transactions.CommFailed);
    EXPECT_TRUE(sim.panel.messages.empty());
}

// An interface that could not be opened for a reason the driver can tell: under "No Caldrix USB
// Devices Found!" the status says why (naming the device and the fix), at start-up and on
// Refresh USB; only another program's hold counts as in use.
TEST(kNotConnected, TheStatusLineSaysWhyTheInterfaceDidNotOpen) {
    using Reason = OpenRefusal::Reason;
    const struct {
        const char* name;
        OpenRefusal refusal;
        std::string status;
    } cases[] = {
        {"in use", {Reason::InUse, "/dev/ttyUSB0"},
         std::string(kNoInterfaceStatus) +
             "\r\nThe USB interface is in use by another program. Close that program, then "
             "click Refresh USB."},
        {"permission denied", {Reason::PermissionDenied, "/dev/ttyUSB0"},
         std::string(kNoInterfaceStatus) +
             "\r\nThe USB interface /dev/ttyUSB0 cannot be opened: permission denied. Install "
             "the package's udev rule for the cradle and plug the cradle in again, or add your "
             "user to the dialout group and log in again."},
        {"held by the kernel's driver", {Reason::HeldByKernelDriver, "/dev/ttyUSB1"},
         std::string(kNoInterfaceStatus) +
             "\r\nThe USB interface /dev/ttyUSB1 is held by the kernel's serial driver, so the "
             "D2XX library cannot open it. Set Driver=serial in Interface.ini, or unbind the "
             "kernel's driver from the cradle."},
        {"port missing", {Reason::PortMissing, "/dev/ttyUSB9"},
         std::string(kNoInterfaceStatus) +
             "\r\nThe port /dev/ttyUSB9 does not exist. Plug the cradle in, or correct Port= in "
             "Interface.ini, then click Refresh USB."},
        {"no reason known", {Reason::None, ""}, kNoInterfaceStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimStation sim;
        sim.cradle.refuseOpen(c.refusal);
        sim.cradle.failCall(DriverCall::Open, c.refusal.reason == Reason::None ? 100 : 0);

        FormLoad(sim.station);
        EXPECT_EQ(sim.panel.text(TextBox::Status), c.status);
        EXPECT_EQ(EnabledStates(sim.panel), kNotConnected);
        EXPECT_EQ(sim.station.link.InterfaceInUse, c.refusal.reason == Reason::InUse);
        EXPECT_TRUE(sim.panel.messages.empty());

        RefreshUSB(sim.station);
        EXPECT_EQ(sim.panel.text(TextBox::Status), c.status);

        // Once the other program lets go, the refresh connects and the reason is gone.
        sim.cradle.refuseOpen({});
        sim.cradle.failCall(DriverCall::Open, 0);
        RefreshUSB(sim.station);
        EXPECT_EQ(sim.panel.text(TextBox::Status), "VANTO USB Interface Connected.");
        EXPECT_FALSE(sim.station.link.InterfaceInUse);
    }
}

// Start-up hands the system's decimal separator, which the front end put in the station, to the
// displays.
TEST(FormLoad, TheDisplaysTakeTheSystemsDecimalSeparator) {
    SimStation sim;
    sim.station.SystemDecimalSeparator = ",";
    FormLoad(sim.station);
    EXPECT_EQ(sim.station.display.DecimalSeparator, ",");
    EXPECT_EQ(sim.station.display.TempFormat, "###0.00");
}

namespace {
// An error that is no standard exception.
struct UnexpectedFault {};
}  // namespace

// An error no handler expects, from the panel or from the driver, ends the handler and is
// logged under the handler's name; nothing reaches the event loop or the command line.
TEST(WindowHandlers, AnUnexpectedErrorIsLoggedAndGoesNoFurther) {
    const struct {
        const char* procedure;
        std::function<void(Station&)> run;
        bool fromDriver;  // the driver's write fails, else the panel's first text
    } cases[] = {
        {"Form_Load", FormLoad, false},
        {"cmdStop", IdentifyTracer, false},
        {"cmdRestoreComm", RestoreComm, false},
        {"cmdUSBRefresh", RefreshUSB, false},
        {"cmdRAMWrite", RAMWrite, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        SimStation sim;
        if (std::string(c.procedure) != "Form_Load") {
            ASSERT_TRUE(sim.open());
        }
        sim.folder.write("Battery.ini", "[Battery]\r\nHourly=0.03\r\n0\r\n0\r\n0\r\n0\r\n");
        if (c.fromDriver) {
            sim.cradle.beforeWrite = [](const std::vector<std::uint8_t>&) { throw UnexpectedFault{}; };
        } else {
            sim.panel.beforeSetText = [armed = true](TextBox, const std::string&) mutable {
                if (armed) {
                    armed = false;
                    throw UnexpectedFault{};
                }
            };
        }

        EXPECT_NO_THROW(c.run(sim.station));

        const std::string log = sim.folder.read("ErrLog.txt");
        EXPECT_NE(log.find("Error = Unknown error\r\n"), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("\tForm = frmTestVT4\tSub = ") + c.procedure + "\t"),
                  std::string::npos)
            << log;
        EXPECT_FALSE(sim.panel.busy);
    }
}
