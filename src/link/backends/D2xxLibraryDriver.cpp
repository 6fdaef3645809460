#include "link/backends/D2xxLibraryDriver.h"

#include "base/ErrorLog.h"
#include "link/backends/UsbSerialPorts.h"

#include <cstdio>
#include <cstdlib>

#include <utility>

#if defined(__linux__)
#include <unistd.h>

#include <filesystem>
#include <fstream>
#endif

namespace {

// Names written into the error log for this driver.
constexpr const char* kLogModuleName = "Interface";
constexpr const char* kLogProcedureName = "LoadD2xxLibrary";

}  // namespace

D2xxLibraryDriver::D2xxLibraryDriver(ErrorLog& log, std::string library,
                                     KernelPortLister kernelPorts,
                                     DeniedDeviceLister deniedDevices)
    : log_(log), library_(std::move(library)), kernelPorts_(std::move(kernelPorts)),
      deniedDevices_(std::move(deniedDevices)) {}

D2xxLibraryDriver::~D2xxLibraryDriver() {
    // Handles still open are closed before the library goes away.
    if (ready_) {
        for (FT_HANDLE handle : openHandles_) calls_.Close(handle);
    }
    openHandles_.clear();
}

std::string D2xxLibraryDriver::DefaultLibraryName() {
#if defined(_WIN32)
    return "FTD2XX.DLL";
#elif defined(__APPLE__)
    return "libftd2xx.dylib";
#else
    return "libftd2xx.so";
#endif
}

D2xxLibraryDriver::KernelPortLister D2xxLibraryDriver::DefaultKernelPorts() {
#if defined(__linux__)
    return [] {
        std::vector<std::string> names;
        for (const SerialPortEntry& port : UsbSerialPortsOf(ft::VENDOR_ID)) {
            names.push_back(port.location);
        }
        return names;
    };
#else
    return {};
#endif
}

D2xxLibraryDriver::DeniedDeviceLister D2xxLibraryDriver::DefaultDeniedDevices() {
#if defined(__linux__)
    return [] {
        namespace fs = std::filesystem;
        std::vector<std::string> denied;
        std::error_code error;
        for (const fs::directory_entry& device : fs::directory_iterator("/sys/bus/usb/devices", error)) {
            const auto read = [&device](const char* name) {
                std::ifstream in(device.path() / name);
                std::string value;
                in >> value;
                return value;
            };
            if (read("idVendor") != "0403") continue;
            const std::string bus = read("busnum");
            const std::string number = read("devnum");
            if (bus.empty() || number.empty()) continue;
            char node[64];
            std::snprintf(node, sizeof node, "/dev/bus/usb/%03d/%03d", std::atoi(bus.c_str()),
                          std::atoi(number.c_str()));
            if (::access(node, R_OK | W_OK) != 0) denied.emplace_back(node);
        }
        return denied;
    };
#else
    return {};
#endif
}

void D2xxLibraryDriver::noteRefusal(OpenRefusal::Reason otherwise) {
    const std::vector<std::string> held = kernelPorts_ ? kernelPorts_() : std::vector<std::string>{};
    if (!held.empty()) {
        refusal_ = {OpenRefusal::Reason::HeldByKernelDriver, held.front()};
    } else {
        refusal_ = {otherwise, std::string()};
    }
}

bool D2xxLibraryDriver::ensureLoaded() {
    if (ready_) return true;

    std::string error;
    if (!shared_.load(library_, error)) {
        logUnavailable("The driver library " + library_ + " cannot be loaded: " + error);
        return false;
    }
    d2xx::Calls calls;
    const std::vector<std::string> missing = d2xx::ResolveCalls(shared_, calls);
    if (!missing.empty()) {
        std::string names;
        for (const std::string& name : missing) {
            if (!names.empty()) names += ", ";
            names += name;
        }
        shared_.unload();
        logUnavailable("The driver library " + library_ + " lacks the call(s) " + names);
        return false;
    }
    calls_ = calls;
    ready_ = true;
    lastLoggedReason_.clear();
    return true;
}

void D2xxLibraryDriver::logUnavailable(const std::string& reason) {
    if (reason == lastLoggedReason_) return;
    lastLoggedReason_ = reason;
    log_.LogError(kLogModuleName, kLogProcedureName, 0, reason);
}

FT_STATUS D2xxLibraryDriver::FT_ListDevicesCount(std::uint32_t& count) {
    lastListingOk_ = false;
    refusal_ = {};
    if (!ensureLoaded()) {
        refusal_ = {OpenRefusal::Reason::LibraryMissing, library_};
        return ft::OTHER_ERROR;
    }
    // Without a USB bus the library fails and leaves the count as it was: start from 0 and
    // hand it on only after a successful listing.
    d2xx::Dword number = 0;
    char unused[256] = {};
    const FT_STATUS status = calls_.ListDevices(&number, unused, ft::LIST_NUMBER_ONLY);
    if (status != ft::OK) return status;
    lastListingOk_ = true;
    lastListedCount_ = number;
    count = number;
    if (number == 0) noteRefusal(OpenRefusal::Reason::None);
    return status;
}

FT_STATUS D2xxLibraryDriver::FT_ListDevicesByIndex(std::uint32_t index,
                                                   char (&description)[256]) {
    if (!ensureLoaded()) return ft::OTHER_ERROR;
    // The listing index travels in the pointer-sized first argument.
    const FT_STATUS status =
        calls_.ListDevices(reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)), description,
                           ft::LIST_BY_INDEX | ft::OPEN_BY_DESCRIPTION);
    description[sizeof description - 1] = '\0';
    return status;
}

FT_STATUS D2xxLibraryDriver::FT_Open(int index, FT_HANDLE& handle) {
    refusal_ = {};
    if (!ready_ || !lastListingOk_) {
        handle = nullptr;
        return ft::DEVICE_NOT_OPENED;
    }
    d2xx::Handle opened = nullptr;
    const FT_STATUS status = calls_.Open(index, &opened);
    handle = opened;
    if (status == ft::OK && opened != nullptr) openHandles_.insert(opened);
    // The library's answer for a device that another program has open.
    if (status == ft::DEVICE_NOT_OPENED) noteRefusal(OpenRefusal::Reason::InUse);
    // A device just listed but not found: the library could see it and not reach it.
    if (status == ft::DEVICE_NOT_FOUND && lastListedCount_ > 0) {
        noteRefusal(OpenRefusal::Reason::None);
        if (refusal_.reason == OpenRefusal::Reason::None && deniedDevices_) {
            const std::vector<std::string> denied = deniedDevices_();
            if (!denied.empty()) refusal_ = {OpenRefusal::Reason::PermissionDenied, denied.front()};
        }
    }
    return status;
}

FT_STATUS D2xxLibraryDriver::FT_Close(FT_HANDLE handle) {
    if (!ready_) return ft::INVALID_HANDLE;
    const FT_STATUS status = calls_.Close(handle);
    if (status == ft::OK) openHandles_.erase(handle);
    return status;
}

FT_STATUS D2xxLibraryDriver::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baud) {
    if (!ready_) return ft::INVALID_HANDLE;
    return calls_.SetBaudRate(handle, baud);
}

FT_STATUS D2xxLibraryDriver::FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                       std::uint8_t stopBits,
                                                       std::uint8_t parity) {
    if (!ready_) return ft::INVALID_HANDLE;
    return calls_.SetDataCharacteristics(handle, wordLength, stopBits, parity);
}

FT_STATUS D2xxLibraryDriver::FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flow,
                                               std::uint8_t xon, std::uint8_t xoff) {
    if (!ready_) return ft::INVALID_HANDLE;
    return calls_.SetFlowControl(handle, flow, xon, xoff);
}

FT_STATUS D2xxLibraryDriver::FT_SetDtr(FT_HANDLE handle) {
    if (!ready_) return ft::INVALID_HANDLE;
    return calls_.SetDtr(handle);
}

FT_STATUS D2xxLibraryDriver::FT_ClrDtr(FT_HANDLE handle) {
    if (!ready_) return ft::INVALID_HANDLE;
    return calls_.ClrDtr(handle);
}

FT_STATUS D2xxLibraryDriver::FT_SetRts(FT_HANDLE handle) {
    if (!ready_) return ft::INVALID_HANDLE;
    return calls_.SetRts(handle);
}

FT_STATUS D2xxLibraryDriver::FT_ClrRts(FT_HANDLE handle) {
    if (!ready_) return ft::INVALID_HANDLE;
    return calls_.ClrRts(handle);
}

FT_STATUS D2xxLibraryDriver::FT_GetModemStatus(FT_HANDLE handle, std::uint32_t& status) {
    if (!ready_) return ft::INVALID_HANDLE;
    d2xx::Ulong value = 0;
    const FT_STATUS result = calls_.GetModemStatus(handle, &value);
    if (result == ft::OK) status = value;
    return result;
}

FT_STATUS D2xxLibraryDriver::FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& bytesWaiting) {
    if (!ready_) return ft::INVALID_HANDLE;
    d2xx::Dword waiting = 0;
    const FT_STATUS result = calls_.GetQueueStatus(handle, &waiting);
    if (result == ft::OK) bytesWaiting = waiting;
    return result;
}

FT_STATUS D2xxLibraryDriver::FT_Purge(FT_HANDLE handle, std::uint32_t mask) {
    if (!ready_) return ft::INVALID_HANDLE;
    return calls_.Purge(handle, mask);
}

FT_STATUS D2xxLibraryDriver::FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length,
                                     std::uint32_t& bytesRead) {
    bytesRead = 0;
    if (!ready_) return ft::INVALID_HANDLE;
    d2xx::Dword count = 0;
    const FT_STATUS result = calls_.Read(handle, buffer, length, &count);
    // A count beyond what was asked for cannot be true; never let it reach the caller's indexing.
    bytesRead = count <= length ? count : length;
    return result;
}

FT_STATUS D2xxLibraryDriver::FT_Write(FT_HANDLE handle, const std::uint8_t* buffer,
                                      std::uint32_t length, std::uint32_t& bytesWritten) {
    bytesWritten = 0;
    if (!ready_) return ft::INVALID_HANDLE;
    d2xx::Dword count = 0;
    // The library's write takes a non-const pointer but only reads the bytes.
    const FT_STATUS result =
        calls_.Write(handle, const_cast<std::uint8_t*>(buffer), length, &count);
    bytesWritten = count <= length ? count : length;
    return result;
}

FT_STATUS D2xxLibraryDriver::FT_Reload(std::uint16_t vendorId, std::uint16_t productId) {
    // After a reload the devices must be listed again before one is opened.
    lastListingOk_ = false;
    if (!ensureLoaded()) return ft::OTHER_ERROR;
    if (calls_.Reload == nullptr) return ft::NOT_SUPPORTED;
    return calls_.Reload(vendorId, productId);
}

FT_STATUS D2xxLibraryDriver::FT_Rescan() {
    lastListingOk_ = false;
    if (!ensureLoaded()) return ft::OTHER_ERROR;
    if (calls_.Rescan == nullptr) return ft::NOT_SUPPORTED;
    return calls_.Rescan();
}

FT_STATUS D2xxLibraryDriver::FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t milliseconds) {
    if (!ready_) return ft::INVALID_HANDLE;
    if (calls_.SetLatencyTimer == nullptr) return ft::NOT_SUPPORTED;
    return calls_.SetLatencyTimer(handle, milliseconds);
}

FT_STATUS D2xxLibraryDriver::FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                                            std::uint32_t writeTimeoutMs) {
    if (!ready_) return ft::INVALID_HANDLE;
    if (calls_.SetTimeouts == nullptr) return ft::NOT_SUPPORTED;
    return calls_.SetTimeouts(handle, readTimeoutMs, writeTimeoutMs);
}

FT_STATUS D2xxLibraryDriver::FT_SetVIDPID(std::uint32_t vendorId, std::uint32_t productId) {
    if (!ensureLoaded()) return ft::OTHER_ERROR;
    if (calls_.SetVIDPID == nullptr) return ft::NOT_SUPPORTED;
    return calls_.SetVIDPID(vendorId, productId);
}
