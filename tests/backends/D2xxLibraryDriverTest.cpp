#include "LogCapture.h"
#include "backends/standin/StandinControl.h"

#include "link/DriverCall.h"
#include "link/backends/D2xxLibraryDriver.h"
#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The driver loaded from the stand-in library, whose state the test scripts and inspects
// through its own handle on the same library.
class D2xxLibraryDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(control.load(TRACER_D2XX_STANDIN, error)) << error;
        auto stateFn = reinterpret_cast<StandinStateFn>(control.symbol("Standin_State"));
        ASSERT_NE(stateFn, nullptr);
        state = stateFn();
        state->reset();
        state->devices = {"VANTO Interface"};
    }

    // Lists the devices and opens device `index`.
    FT_HANDLE listAndOpen(int index = 0) {
        // The listing is a precondition and not just a check: the driver refuses FT_Open until a
        // count listing has succeeded. The checks are EXPECTs because GoogleTest's ASSERTs cannot
        // be used in a function that returns a value.
        std::uint32_t count = 0;
        EXPECT_EQ(driver.FT_ListDevicesCount(count), ft::OK);
        FT_HANDLE handle = nullptr;
        EXPECT_EQ(driver.FT_Open(index, handle), ft::OK);
        EXPECT_NE(handle, nullptr);
        return handle;
    }

    // Needs at least one recorded call, since back() on an empty vector is undefined. A call the
    // driver refuses by itself is not recorded, so after one this still shows the call before it.
    const StandinCall& lastCall() const { return state->calls.back(); }

    LogCapture capture;
    // Declared before the driver and so destroyed after it: the library stays loaded while the
    // driver's destructor closes the handles left open.
    SharedLibrary control;
    // Belongs to the library, so the test does not free it; null until SetUp has run and valid
    // while control keeps the library loaded.
    StandinState* state = nullptr;
    D2xxLibraryDriver driver{capture.log, TRACER_D2XX_STANDIN};
};

TEST_F(D2xxLibraryDriverTest, ListsCountAndDescriptionsWithTheDocumentedFlags) {
    state->devices = {"VANTO Interface", "CALDRIX VTRX Radio"};
    std::uint32_t count = 0;
    ASSERT_EQ(driver.FT_ListDevicesCount(count), ft::OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(lastCall().args[2], 0x80000000u);

    char description[256] = {};
    ASSERT_EQ(driver.FT_ListDevicesByIndex(1, description), ft::OK);
    EXPECT_STREQ(description, "CALDRIX VTRX Radio");
    EXPECT_EQ(lastCall().args[0], 1u);  // the index travels in the first argument
    EXPECT_EQ(lastCall().args[2], 0x40000002u);

    // With two devices the valid indexes are 0 and 1, so 2 is one past the end. The library's
    // answer is passed on as a plain status: the driver stays available and logs nothing.
    EXPECT_EQ(driver.FT_ListDevicesByIndex(2, description), ft::DEVICE_NOT_FOUND);
    EXPECT_TRUE(driver.available());
    EXPECT_TRUE(capture.errors().empty());
}

TEST_F(D2xxLibraryDriverTest, FailedCountListingLeavesTheCountAndRefusesOpen) {
    state->results["FT_ListDevices"] = {ft::DEVICE_NOT_FOUND};
    // 7 is a marker: the failed listing must not write to count, while the good one later replaces
    // it with 1.
    std::uint32_t count = 7;
    EXPECT_EQ(driver.FT_ListDevicesCount(count), ft::DEVICE_NOT_FOUND);
    EXPECT_EQ(count, 7u);

    // Starts non-null so that the check for nullptr proves that a refused open clears the caller's
    // handle.
    FT_HANDLE handle = reinterpret_cast<FT_HANDLE>(0x1);
    EXPECT_NE(driver.FT_Open(0, handle), ft::OK);
    EXPECT_EQ(handle, nullptr);
    // No recorded open means the driver itself refused, without asking the library.
    EXPECT_EQ(state->count(ExportedCallName(DriverCall::Open)), 0);
    EXPECT_FALSE(state->openedAfterFailedListing);

    // The next good listing allows opening again.
    ASSERT_EQ(driver.FT_ListDevicesCount(count), ft::OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(driver.FT_Open(0, handle), ft::OK);
    EXPECT_EQ(state->count(ExportedCallName(DriverCall::Open)), 1);
}

TEST_F(D2xxLibraryDriverTest, OpenIsRefusedBeforeAnyListingAndAfterAReload) {
    FT_HANDLE handle = nullptr;
    EXPECT_NE(driver.FT_Open(0, handle), ft::OK);
    listAndOpen();
    // The reload succeeds and still voids the earlier listing, so the next open needs a new one.
    EXPECT_EQ(driver.FT_Reload(ft::VENDOR_ID, 0x6003), ft::OK);
    EXPECT_NE(driver.FT_Open(0, handle), ft::OK);
    // Three opens were tried: before the listing, inside listAndOpen and after the reload. The
    // count of 1 shows that the first and the last stopped in the driver.
    EXPECT_EQ(state->count(ExportedCallName(DriverCall::Open)), 1);
}

TEST_F(D2xxLibraryDriverTest, OpenFailureIsPassedOn) {
    state->results["FT_Open"] = {ft::DEVICE_NOT_OPENED};
    std::uint32_t count = 0;
    ASSERT_EQ(driver.FT_ListDevicesCount(count), ft::OK);
    FT_HANDLE handle = nullptr;
    EXPECT_EQ(driver.FT_Open(0, handle), ft::DEVICE_NOT_OPENED);
}

// The library's refusal to open a device another program holds means the interface is in use;
// on Linux, a listing that finds nothing or an open refused while the kernel's serial driver
// holds one of the chip maker's devices means that driver holds the cradle. An open that finds
// no device right after a listing that counted one is explained by the kernel's driver, or by a
// USB device node of the chip maker that the user may not open.
TEST(D2xxLibraryDriverRefusal, SaysWhyNothingWasListedOrOpened) {
    using Reason = OpenRefusal::Reason;
    // A row scripts the devices, the two system lookups and the result of FT_Open. Where devices
    // is empty no open is tried, so the row's open value plays no part.
    const struct {
        const char* name;
        std::vector<std::string> devices;
        std::vector<std::string> kernelPorts;
        FT_STATUS open;
        OpenRefusal refusal;
        std::vector<std::string> deniedNodes;
    } cases[] = {
        {"open refused", {"VANTO Interface"}, {}, ft::DEVICE_NOT_OPENED, {Reason::InUse, ""}, {}},
        {"open refused, the kernel's driver holds a cradle", {"VANTO Interface"},
         {"/dev/ttyUSB0"}, ft::DEVICE_NOT_OPENED, {Reason::HeldByKernelDriver, "/dev/ttyUSB0"}, {}},
        {"nothing listed, the kernel's driver holds a cradle", {}, {"/dev/ttyUSB3", "/dev/ttyUSB4"},
         ft::OK, {Reason::HeldByKernelDriver, "/dev/ttyUSB3"}, {}},
        {"nothing listed and nothing held", {}, {}, ft::OK, {Reason::None, ""}, {}},
        {"open failing otherwise", {"VANTO Interface"}, {"/dev/ttyUSB0"}, ft::IO_ERROR,
         {Reason::None, ""}, {}},
        {"listed but not found, the kernel's driver holds a cradle", {"VANTO Interface"},
         {"/dev/ttyUSB1"}, ft::DEVICE_NOT_FOUND, {Reason::HeldByKernelDriver, "/dev/ttyUSB1"},
         {"/dev/bus/usb/001/004"}},
        {"listed but not found, a device node the user may not open", {"VANTO Interface"}, {},
         ft::DEVICE_NOT_FOUND, {Reason::PermissionDenied, "/dev/bus/usb/001/004"},
         {"/dev/bus/usb/001/004"}},
        {"listed but not found, nothing in the way", {"VANTO Interface"}, {},
         ft::DEVICE_NOT_FOUND, {Reason::None, ""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SharedLibrary control;
        std::string error;
        ASSERT_TRUE(control.load(TRACER_D2XX_STANDIN, error)) << error;
        StandinState* state = reinterpret_cast<StandinStateFn>(control.symbol("Standin_State"))();
        state->reset();
        state->devices = c.devices;
        state->results["FT_Open"] = {c.open};
        LogCapture capture;
        // The two lookups stand in for asking the system about kernel serial ports and denied
        // device nodes, so the rows give the same result on a machine with or without a cradle.
        // They refer to c, which outlives the driver within the loop body.
        D2xxLibraryDriver driver(capture.log, TRACER_D2XX_STANDIN, [&c] { return c.kernelPorts; },
                                 [&c] { return c.deniedNodes; });

        // 99 is no row's device count. A listing that finds nothing still has to write 0 here,
        // because the branch below depends on it.
        std::uint32_t count = 99;
        ASSERT_EQ(driver.FT_ListDevicesCount(count), ft::OK);
        if (count > 0) {
            // After a listing that found a device there is no refusal yet, even in rows where a
            // kernel port is present; the reason is worked out when the open fails.
            EXPECT_EQ(driver.LastOpenRefusal().reason, Reason::None);
            FT_HANDLE handle = nullptr;
            EXPECT_EQ(driver.FT_Open(0, handle), c.open);
        }
        // Where several ports are held the first is named: ttyUSB3 of ttyUSB3 and ttyUSB4. A held
        // port also takes precedence over a denied node, as in the row with ttyUSB1 and node
        // 001/004. For IO_ERROR the reason stays None although ttyUSB0 is held, since that status
        // does not point to a busy or absent device.
        EXPECT_EQ(driver.LastOpenRefusal().reason, c.refusal.reason);
        EXPECT_EQ(driver.LastOpenRefusal().device, c.refusal.device);
    }
}

TEST_F(D2xxLibraryDriverTest, PassesConfigurationAndLineCallsThrough) {
    FT_HANDLE h = listAndOpen();
    const auto handleArg = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
    // Drops the listing and the open, so that recorded call i lines up with expected entry i
    // below.
    state->calls.clear();

    EXPECT_EQ(driver.FT_SetBaudRate(h, 14400), ft::OK);
    EXPECT_EQ(driver.FT_SetDataCharacteristics(h, 8, 0, 0), ft::OK);
    EXPECT_EQ(driver.FT_SetFlowControl(h, 0, 0x11, 0x13), ft::OK);
    EXPECT_EQ(driver.FT_SetDtr(h), ft::OK);
    EXPECT_EQ(driver.FT_ClrDtr(h), ft::OK);
    EXPECT_EQ(driver.FT_SetRts(h), ft::OK);
    EXPECT_EQ(driver.FT_ClrRts(h), ft::OK);

    const std::vector<std::pair<std::string, std::vector<std::uint64_t>>> expected = {
        {"FT_SetBaudRate", {handleArg, 14400}},
        {"FT_SetDataCharacteristics", {handleArg, 8, 0, 0}},
        {"FT_SetFlowControl", {handleArg, 0, 0x11, 0x13}},
        {"FT_SetDtr", {handleArg}},
        {"FT_ClrDtr", {handleArg}},
        {"FT_SetRts", {handleArg}},
        {"FT_ClrRts", {handleArg}},
    };
    ASSERT_EQ(state->calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(state->calls[i].name, expected[i].first);
        EXPECT_EQ(state->calls[i].args, expected[i].second) << expected[i].first;
    }

    state->results["FT_SetBaudRate"] = {ft::IO_ERROR};
    EXPECT_EQ(driver.FT_SetBaudRate(h, 14400), ft::IO_ERROR);
}

TEST_F(D2xxLibraryDriverTest, ModemStatusQueuePurgeReadAndWrite) {
    FT_HANDLE h = listAndOpen();

    state->modemStatus = ft::MODEM_CTS | ft::MODEM_DCD;
    std::uint32_t modem = 0;
    ASSERT_EQ(driver.FT_GetModemStatus(h, modem), ft::OK);
    EXPECT_EQ(modem, ft::MODEM_CTS | ft::MODEM_DCD);

    state->receiveQueue = {0x48, 0x56, 0x01, 0x02, 0x03};
    std::uint32_t waiting = 0;
    ASSERT_EQ(driver.FT_GetQueueStatus(h, waiting), ft::OK);
    EXPECT_EQ(waiting, 5u);

    // Smaller than the queue of five: the read takes 0x48, 0x56 and 0x01 and leaves 0x02 and 0x03
    // behind for the purge.
    std::uint8_t buffer[3] = {};
    std::uint32_t read = 0;
    ASSERT_EQ(driver.FT_Read(h, buffer, 3, read), ft::OK);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(buffer[0], 0x48);
    EXPECT_EQ(buffer[2], 0x01);

    ASSERT_EQ(driver.FT_Purge(h, ft::PURGE_RX), ft::OK);
    EXPECT_EQ(lastCall().args[1], ft::PURGE_RX);
    ASSERT_EQ(driver.FT_GetQueueStatus(h, waiting), ft::OK);
    EXPECT_EQ(waiting, 0u);

    const std::uint8_t frame[] = {0xFF, 0x21, 0x52, 0x07, 0x00, 0x00, 0x22, 0x01};
    std::uint32_t written = 0;
    ASSERT_EQ(driver.FT_Write(h, frame, sizeof frame, written), ft::OK);
    EXPECT_EQ(written, sizeof frame);
    EXPECT_EQ(state->written, std::vector<std::uint8_t>(frame, frame + sizeof frame));

    state->writeLimit = 5;  // a short write is reported as it happened
    // Five of the eight bytes go out and the status is still OK, so a caller learns of a short
    // write from the count and not from the status.
    ASSERT_EQ(driver.FT_Write(h, frame, sizeof frame, written), ft::OK);
    EXPECT_EQ(written, 5u);
}

TEST_F(D2xxLibraryDriverTest, FailedQueriesLeaveTheCallerValuesAlone) {
    FT_HANDLE h = listAndOpen();
    state->results["FT_GetModemStatus"] = {ft::IO_ERROR};
    state->results["FT_GetQueueStatus"] = {ft::IO_ERROR};
    std::uint32_t modem = 0xAB;
    std::uint32_t waiting = 0xCD;
    EXPECT_EQ(driver.FT_GetModemStatus(h, modem), ft::IO_ERROR);
    EXPECT_EQ(driver.FT_GetQueueStatus(h, waiting), ft::IO_ERROR);
    EXPECT_EQ(modem, 0xABu);
    EXPECT_EQ(waiting, 0xCDu);
}

TEST_F(D2xxLibraryDriverTest, OptionalCallsPassTheirArgumentsAndStatus) {
    FT_HANDLE h = listAndOpen();
    const auto handleArg = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
    EXPECT_EQ(driver.FT_SetLatencyTimer(h, 2), ft::OK);
    EXPECT_EQ(lastCall().args, (std::vector<std::uint64_t>{handleArg, 2}));
    EXPECT_EQ(driver.FT_SetTimeouts(h, 1000, 2000), ft::OK);
    EXPECT_EQ(lastCall().args, (std::vector<std::uint64_t>{handleArg, 1000, 2000}));
    state->results["FT_SetVIDPID"] = {ft::INVALID_PARAMETER};
    EXPECT_EQ(driver.FT_SetVIDPID(ft::VENDOR_ID, 0x6002), ft::INVALID_PARAMETER);
    // The call is recorded although it failed, so the refusal came from the library. The literal
    // 0x0403 pins the value of ft::VENDOR_ID as well.
    EXPECT_EQ(lastCall().args, (std::vector<std::uint64_t>{0x0403, 0x6002}));
}

TEST_F(D2xxLibraryDriverTest, ReloadAndRescanPassTheirStatus) {
    // A library may have them and still answer "not supported".
    state->results["FT_Reload"] = {ft::NOT_SUPPORTED};
    state->results["FT_Rescan"] = {ft::NOT_SUPPORTED};
    EXPECT_EQ(driver.FT_Reload(ft::VENDOR_ID, 0x6005), ft::NOT_SUPPORTED);
    EXPECT_EQ(lastCall().args, (std::vector<std::uint64_t>{0x0403, 0x6005}));
    EXPECT_EQ(driver.FT_Rescan(), ft::NOT_SUPPORTED);
    // The scripted answers are used up, and both calls now succeed: the driver asks the library
    // again instead of remembering the earlier "not supported".
    EXPECT_EQ(driver.FT_Reload(ft::VENDOR_ID, 0x6006), ft::OK);
    EXPECT_EQ(driver.FT_Rescan(), ft::OK);
}

TEST_F(D2xxLibraryDriverTest, HandlesLeftOpenAreClosedWithTheDriver) {
    auto scoped = std::make_unique<D2xxLibraryDriver>(capture.log, TRACER_D2XX_STANDIN);
    std::uint32_t count = 0;
    ASSERT_EQ(scoped->FT_ListDevicesCount(count), ft::OK);
    FT_HANDLE h = nullptr;
    ASSERT_EQ(scoped->FT_Open(0, h), ft::OK);
    scoped.reset();
    // The single close is also the last recorded call, so its first argument can be compared with
    // the handle.
    ASSERT_EQ(state->count(ExportedCallName(DriverCall::Close)), 1);
    EXPECT_EQ(lastCall().args[0], static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h)));
}

struct UnusableLibrary {
    const char* name;
    std::string path;
    std::string logged;  // what the single log entry names
};

class D2xxUnusableLibrary : public ::testing::TestWithParam<UnusableLibrary> {};

TEST_P(D2xxUnusableLibrary, ListingsFailWithOneLogEntryAndTheDriverStaysUsable) {
    const UnusableLibrary& c = GetParam();
    LogCapture capture;
    D2xxLibraryDriver driver(capture.log, c.path);

    // Three rounds with two listings each, then further calls, must leave one log entry in all: a
    // repeated failure is reported again by status but not by log.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::uint32_t count = 5;
        EXPECT_NE(driver.FT_ListDevicesCount(count), ft::OK);
        EXPECT_EQ(count, 5u);
        // The listing tells the library missing, by its name, for the status to show.
        EXPECT_EQ(driver.LastOpenRefusal().reason, OpenRefusal::Reason::LibraryMissing);
        // Holds also for the library without FT_Purge, which is there but counts as missing
        // because a required call cannot be resolved.
        EXPECT_EQ(driver.LastOpenRefusal().device, c.path);
        char description[256] = {};
        EXPECT_NE(driver.FT_ListDevicesByIndex(0, description), ft::OK);
    }
    FT_HANDLE handle = nullptr;
    EXPECT_NE(driver.FT_Open(0, handle), ft::OK);
    std::uint32_t waiting = 0;
    EXPECT_NE(driver.FT_GetQueueStatus(handle, waiting), ft::OK);
    EXPECT_NE(driver.FT_Reload(ft::VENDOR_ID, 0x6001), ft::OK);
    EXPECT_NE(driver.FT_Rescan(), ft::OK);
    EXPECT_FALSE(driver.available());

    const std::vector<std::string> errors = capture.errors();
    ASSERT_EQ(errors.size(), 1u) << capture.text();
    EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, D2xxUnusableLibrary,
    ::testing::Values(
        UnusableLibrary{"Missing", "/nonexistent/libftd2xx-missing.so",
                        "/nonexistent/libftd2xx-missing.so cannot be loaded"},
        UnusableLibrary{"LacksACall", TRACER_D2XX_STANDIN_NOPURGE, "lacks the call(s) FT_Purge"}),
    [](const auto& info) { return std::string(info.param.name); });

// The library as it is outside Windows: no FT_Reload, FT_Rescan, FT_SetLatencyTimer,
// FT_SetTimeouts or FT_SetVIDPID. It loads, and the calls it lacks answer "not supported"
// without reaching it.
TEST(D2xxLibraryDriver, ALibraryWithoutTheOptionalCallsLoadsAndSaysNotSupported) {
    SharedLibrary control;
    std::string error;
    ASSERT_TRUE(control.load(TRACER_D2XX_STANDIN_MINIMAL, error)) << error;
    StandinState* state = reinterpret_cast<StandinStateFn>(control.symbol("Standin_State"))();
    state->reset();
    state->devices = {"VANTO Interface"};
    LogCapture capture;
    D2xxLibraryDriver driver(capture.log, TRACER_D2XX_STANDIN_MINIMAL);

    std::uint32_t count = 0;
    ASSERT_EQ(driver.FT_ListDevicesCount(count), ft::OK);
    EXPECT_TRUE(driver.available());
    FT_HANDLE h = nullptr;
    ASSERT_EQ(driver.FT_Open(0, h), ft::OK);
    // Taken after the open, so that an unchanged size below proves that none of the five optional
    // calls got through to the library.
    const std::size_t calls = state->calls.size();
    EXPECT_EQ(driver.FT_SetLatencyTimer(h, 2), ft::NOT_SUPPORTED);
    EXPECT_EQ(driver.FT_SetTimeouts(h, 1000, 2000), ft::NOT_SUPPORTED);
    EXPECT_EQ(driver.FT_SetVIDPID(ft::VENDOR_ID, 0x6002), ft::NOT_SUPPORTED);
    EXPECT_EQ(driver.FT_Reload(ft::VENDOR_ID, 0x6001), ft::NOT_SUPPORTED);
    EXPECT_EQ(driver.FT_Rescan(), ft::NOT_SUPPORTED);
    EXPECT_EQ(state->calls.size(), calls);
    // Lacking optional calls is normal and leaves no log entry, unlike lacking FT_Purge.
    EXPECT_TRUE(capture.errors().empty());
}

TEST(D2xxLibraryDriver, DefaultLibraryNameIsThePlatformsOwn) {
#if defined(_WIN32)
    EXPECT_EQ(D2xxLibraryDriver::DefaultLibraryName(), "FTD2XX.DLL");
#elif defined(__APPLE__)
    EXPECT_EQ(D2xxLibraryDriver::DefaultLibraryName(), "libftd2xx.dylib");
#else
    EXPECT_EQ(D2xxLibraryDriver::DefaultLibraryName(), "libftd2xx.so");
#endif
}

}  // namespace

namespace {

TEST(D2xxLibraryDriver, ALaterListingLoadsALibraryThatHasArrived) {
    LogCapture capture;
    const std::filesystem::path path = capture.folder.path() / "libftd2xx.so";
    D2xxLibraryDriver driver(capture.log, path.string());
    std::uint32_t count = 3;
    EXPECT_EQ(driver.FT_ListDevicesCount(count), ft::OTHER_ERROR);

    // Puts the library in place while the driver exists. The next listing tries to load again, so
    // no new driver is needed.
    std::filesystem::copy_file(TRACER_D2XX_STANDIN, path);
    EXPECT_EQ(driver.FT_ListDevicesCount(count), ft::OK);
    EXPECT_EQ(count, 0u);  // a fresh copy lists nothing
    EXPECT_TRUE(driver.available());
    EXPECT_EQ(capture.errors().size(), 1u);
}

}  // namespace
