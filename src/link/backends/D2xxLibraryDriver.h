#pragma once

#include "link/FtdiDriver.h"
#include "link/backends/D2xxCalls.h"
#include "platform/SharedLibrary.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class ErrorLog;

// The vendor's D2XX library, loaded at run time by name. Nothing of it is needed to build or to
// test the program: while the library or one of its calls is missing, every listing fails with
// FT_OTHER_ERROR, the reason is logged once and the listing's refusal tells the library missing;
// each later count listing tries loading again.
//
// The library crashes when a device is opened after a listing that failed (no USB bus), so
// FT_Open is refused unless the last count listing succeeded.
//
// The library refuses to open a device that another program holds; that is reported as the
// interface being in use. On Linux it cannot reach a cradle that the kernel's own serial driver
// holds: a listing that finds nothing, or an open refused, while the kernel's driver holds one
// of the chip maker's devices is reported as such. An open that finds no device although the
// listing just counted one is explained the same way, or by a USB device node of the chip maker
// that the user may not open.
//
// FT_Reload, FT_Rescan, FT_SetLatencyTimer, FT_SetTimeouts and FT_SetVIDPID are optional: the
// vendor's library has the first two only on Windows and the last only elsewhere. While the
// library lacks one, that call answers FT_NOT_SUPPORTED without reaching the library.
class D2xxLibraryDriver : public FtdiDriver {
public:
    // The device names of the chip maker's devices that the kernel's serial driver holds.
    using KernelPortLister = std::function<std::vector<std::string>()>;
    // The USB device nodes of the chip maker's devices that this user may not open.
    using DeniedDeviceLister = std::function<std::vector<std::string>()>;

    // `library` is the name or path to load; the platform's library name by default. `log` must
    // outlive the driver.
    explicit D2xxLibraryDriver(ErrorLog& log, std::string library = DefaultLibraryName(),
                               KernelPortLister kernelPorts = DefaultKernelPorts(),
                               DeniedDeviceLister deniedDevices = DefaultDeniedDevices());
    ~D2xxLibraryDriver() override;
    D2xxLibraryDriver(const D2xxLibraryDriver&) = delete;
    D2xxLibraryDriver& operator=(const D2xxLibraryDriver&) = delete;

    // FTD2XX.DLL on Windows, libftd2xx.dylib on macOS, libftd2xx.so elsewhere.
    static std::string DefaultLibraryName();
    // On Linux the chip maker's USB serial ports; elsewhere none.
    static KernelPortLister DefaultKernelPorts();
    // On Linux the chip maker's devices under /dev/bus/usb that cannot be opened for writing;
    // elsewhere none.
    static DeniedDeviceLister DefaultDeniedDevices();

    // The library is loaded with all its calls.
    bool available() const { return ready_; }
    const std::string& libraryName() const { return library_; }

    FT_STATUS FT_ListDevicesCount(std::uint32_t& count) override;
    FT_STATUS FT_ListDevicesByIndex(std::uint32_t index, char (&description)[256]) override;
    FT_STATUS FT_Open(int index, FT_HANDLE& handle) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baud) override;
    FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                        std::uint8_t stopBits, std::uint8_t parity) override;
    FT_STATUS FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flow, std::uint8_t xon,
                                std::uint8_t xoff) override;
    FT_STATUS FT_SetDtr(FT_HANDLE handle) override;
    FT_STATUS FT_ClrDtr(FT_HANDLE handle) override;
    FT_STATUS FT_SetRts(FT_HANDLE handle) override;
    FT_STATUS FT_ClrRts(FT_HANDLE handle) override;
    FT_STATUS FT_GetModemStatus(FT_HANDLE handle, std::uint32_t& status) override;
    FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& bytesWaiting) override;
    FT_STATUS FT_Purge(FT_HANDLE handle, std::uint32_t mask) override;
    FT_STATUS FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length,
                      std::uint32_t& bytesRead) override;
    FT_STATUS FT_Write(FT_HANDLE handle, const std::uint8_t* buffer, std::uint32_t length,
                       std::uint32_t& bytesWritten) override;
    FT_STATUS FT_Reload(std::uint16_t vendorId, std::uint16_t productId) override;
    FT_STATUS FT_Rescan() override;
    FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) override;
    FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                             std::uint32_t writeTimeoutMs) override;
    FT_STATUS FT_SetVIDPID(std::uint32_t vendorId, std::uint32_t productId) override;
    OpenRefusal LastOpenRefusal() const override { return refusal_; }

private:
    // The reason given when nothing could be listed or opened: the kernel's driver holds a
    // cradle, else `otherwise`.
    void noteRefusal(OpenRefusal::Reason otherwise);

    // Loads the library and resolves its calls unless that is done; False while it fails.
    bool ensureLoaded();
    // Writes the reason the library cannot be used, unless the same reason was the last logged.
    void logUnavailable(const std::string& reason);

    ErrorLog& log_;
    std::string library_;
    SharedLibrary shared_;
    d2xx::Calls calls_;
    bool ready_ = false;
    bool lastListingOk_ = false;
    std::uint32_t lastListedCount_ = 0;
    std::string lastLoggedReason_;
    std::set<FT_HANDLE> openHandles_;  // closed when the driver goes away
    KernelPortLister kernelPorts_;
    DeniedDeviceLister deniedDevices_;
    OpenRefusal refusal_;
};
