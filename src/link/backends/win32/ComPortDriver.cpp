#include "link/backends/win32/ComPortDriver.h"

#include "link/backends/win32/ComPortListing.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace {

// Time a write may take to leave for the device: a base plus about what the bytes need on a
// slow line.
constexpr DWORD kWriteTimeoutBaseMs = 2000;
constexpr DWORD kWriteTimeoutPerByteMs = 1;

// The usual XON and XOFF characters, for a request that gives none.
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

// The status for the failure the last system call reported.
FT_STATUS LastFailure() {
    switch (::GetLastError()) {
    case ERROR_INVALID_PARAMETER:
        return ft::INVALID_PARAMETER;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return ft::NOT_SUPPORTED;
    default:
        return ft::IO_ERROR;
    }
}

// The port cannot do what was asked at all (it has no such lines), as opposed to failing at it.
bool Unsupported() {
    const DWORD error = ::GetLastError();
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
}

}  // namespace

struct ComPortDriver::OpenPort {
    HANDLE file = INVALID_HANDLE_VALUE;
    // The line as asked for last. Every change writes all of it, so that nothing the system
    // reads back differently from what it was given carries over into the next change.
    DWORD baud = CBR_9600;
    SerialFrame frame;  // 8 data bits, no parity, 1 stop bit
    SerialFlow flow = SerialFlow::None;
    char xon = kXon;
    char xoff = kXoff;
    bool dtr = false;
    bool rts = false;

    bool apply() const {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!::GetCommState(file, &dcb)) return false;
        static constexpr BYTE kParities[] = {NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY,
                                            SPACEPARITY};
        dcb.BaudRate = baud;
        dcb.ByteSize = static_cast<BYTE>(frame.dataBits);
        dcb.StopBits = frame.twoStopBits ? TWOSTOPBITS : ONESTOPBIT;
        dcb.Parity = kParities[static_cast<int>(frame.parity)];
        dcb.fParity = frame.parity != SerialParity::None;
        dcb.fBinary = TRUE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fErrorChar = FALSE;
        dcb.fNull = FALSE;
        dcb.fAbortOnError = FALSE;
        dcb.fDtrControl = dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
        if (flow == SerialFlow::RtsCts) {
            dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
        } else {
            dcb.fRtsControl = rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
        }
        dcb.fOutxCtsFlow = flow == SerialFlow::RtsCts;
        dcb.fOutX = flow == SerialFlow::XonXoff;
        dcb.fInX = flow == SerialFlow::XonXoff;
        dcb.XonChar = xon;
        dcb.XoffChar = xoff;
        return ::SetCommState(file, &dcb) != FALSE;
    }
};

namespace {

// Changes the line of `port` as `change` says; when the system refuses, it stays as it was.
template <typename Change>
FT_STATUS Update(ComPortDriver::OpenPort& port, Change change) {
    const ComPortDriver::OpenPort before = port;
    change(port);
    if (port.apply()) return ft::OK;
    const FT_STATUS failure = LastFailure();
    port = before;
    return failure;
}

}  // namespace

ComPortDriver::ComPortDriver(std::string port, std::string description)
    : SystemSerialDriver(std::move(port), std::move(description)) {}

ComPortDriver::~ComPortDriver() {
    for (auto& entry : open_) ::CloseHandle(entry.second->file);
}

std::unique_ptr<SystemSerialDriver> CreateSystemSerialDriver(std::string port,
                                                             std::string description) {
    return std::make_unique<ComPortDriver>(std::move(port), std::move(description));
}

std::string ComPortPath(const std::string& name) {
    if (name.compare(0, 2, "\\\\") == 0) return name;
    return "\\\\.\\" + name;
}

std::vector<SystemSerialDriver::ListedPort> ComPortDriver::systemPorts() {
    // Only the chip maker's USB devices, as the vendor library would list them.
    std::vector<ListedPort> ports;
    for (const UsbComPort& port : ListUsbComPorts()) {
        if (port.ids.vendorId != ft::VENDOR_ID) continue;
        ports.push_back({port.name, port.description});
    }
    return ports;
}

ComPortDriver::OpenPort* ComPortDriver::port(FT_HANDLE handle) const {
    const auto found = open_.find(handle);
    return found == open_.end() ? nullptr : found->second.get();
}

FT_STATUS ComPortDriver::FT_Open(int index, FT_HANDLE& handle) {
    handle = nullptr;
    refuse({});
    const ListedPort* listed = listedPort(index);
    if (listed == nullptr) return ft::DEVICE_NOT_FOUND;

    // Fails for a port that is missing, not permitted or held by another program. The system
    // gives a COM port to one program at a time: access is denied while another holds it.
    const std::wstring path = WideFromUtf8(ComPortPath(listed->location));
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
            refuse({OpenRefusal::Reason::InUse, listed->location});
        } else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            refuse({OpenRefusal::Reason::PortMissing, listed->location});
        }
        return ft::DEVICE_NOT_OPENED;
    }

    auto opened = std::make_unique<OpenPort>();
    opened->file = file;
    // Reads return at once with what has arrived; writes get the time their bytes need.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutMultiplier = kWriteTimeoutPerByteMs;
    timeouts.WriteTotalTimeoutConstant = kWriteTimeoutBaseMs;
    // What is not a serial port (a file named as the port) has no line and is refused.
    if (!opened->apply() || !::SetCommTimeouts(file, &timeouts)) {
        ::CloseHandle(file);
        return ft::DEVICE_NOT_OPENED;
    }
    ::PurgeComm(file, PURGE_RXCLEAR | PURGE_TXCLEAR);
    handle = opened.get();
    open_.emplace(handle, std::move(opened));
    return ft::OK;
}

FT_STATUS ComPortDriver::FT_Close(FT_HANDLE handle) {
    const auto found = open_.find(handle);
    if (found == open_.end()) return ft::INVALID_HANDLE;
    ::CloseHandle(found->second->file);
    open_.erase(found);
    return ft::OK;
}

FT_STATUS ComPortDriver::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baud) {
    OpenPort* open = port(handle);
    if (open == nullptr) return ft::INVALID_HANDLE;
    if (baud == 0) return ft::INVALID_PARAMETER;
    return Update(*open, [baud](OpenPort& port) { port.baud = baud; });
}

FT_STATUS ComPortDriver::FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                   std::uint8_t stopBits, std::uint8_t parity) {
    OpenPort* open = port(handle);
    if (open == nullptr) return ft::INVALID_HANDLE;
    SerialFrame frame;
    const FT_STATUS decoded = DecodeDataCharacteristics(wordLength, stopBits, parity, frame);
    if (decoded != ft::OK) return decoded;
    return Update(*open, [&frame](OpenPort& port) { port.frame = frame; });
}

FT_STATUS ComPortDriver::FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flow, std::uint8_t xon,
                                           std::uint8_t xoff) {
    OpenPort* open = port(handle);
    if (open == nullptr) return ft::INVALID_HANDLE;
    SerialFlow decoded;
    const FT_STATUS status = DecodeFlowControl(flow, decoded);
    if (status != ft::OK) return status;

    return Update(*open, [&](OpenPort& port) {
        port.flow = decoded;
        // The two characters must differ; a request without them gets the usual ones.
        port.xon = xon != xoff ? static_cast<char>(xon) : kXon;
        port.xoff = xon != xoff ? static_cast<char>(xoff) : kXoff;
    });
}

FT_STATUS ComPortDriver::setLine(FT_HANDLE handle, ModemLine line, bool state) {
    const bool dtr = line == ModemLine::Dtr;
    OpenPort* open = port(handle);
    if (open == nullptr) return ft::INVALID_HANDLE;
    (dtr ? open->dtr : open->rts) = state;
    const DWORD function = dtr ? (state ? SETDTR : CLRDTR) : (state ? SETRTS : CLRRTS);
    if (::EscapeCommFunction(open->file, function)) return ft::OK;
    // A port without modem control lines takes the request silently.
    return Unsupported() ? ft::OK : LastFailure();
}

FT_STATUS ComPortDriver::FT_GetModemStatus(FT_HANDLE handle, std::uint32_t& status) {
    OpenPort* open = port(handle);
    if (open == nullptr) return ft::INVALID_HANDLE;
    DWORD lines = 0;
    if (!::GetCommModemStatus(open->file, &lines)) {
        if (!Unsupported()) return LastFailure();
        // No modem lines on this port: all of them read clear.
        lines = 0;
    }
    std::uint32_t bits = 0;
    if (lines & MS_CTS_ON) bits |= ft::MODEM_CTS;
    if (lines & MS_DSR_ON) bits |= ft::MODEM_DSR;
    if (lines & MS_RING_ON) bits |= ft::MODEM_RI;
    if (lines & MS_RLSD_ON) bits |= ft::MODEM_DCD;
    status = bits;
    return ft::OK;
}

FT_STATUS ComPortDriver::FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& bytesWaiting) {
    OpenPort* open = port(handle);
    if (open == nullptr) return ft::INVALID_HANDLE;
    DWORD errors = 0;
    COMSTAT state{};
    // Fails once the device has gone (unplugged).
    if (!::ClearCommError(open->file, &errors, &state)) return LastFailure();
    bytesWaiting = state.cbInQue;
    return ft::OK;
}

FT_STATUS ComPortDriver::FT_Purge(FT_HANDLE handle, std::uint32_t mask) {
    OpenPort* open = port(handle);
    if (open == nullptr) return ft::INVALID_HANDLE;
    DWORD flags = 0;
    if (mask & ft::PURGE_RX) flags |= PURGE_RXCLEAR | PURGE_RXABORT;
    if (mask & ft::PURGE_TX) flags |= PURGE_TXCLEAR | PURGE_TXABORT;
    if (flags == 0) return ft::OK;
    return ::PurgeComm(open->file, flags) ? ft::OK : LastFailure();
}

FT_STATUS ComPortDriver::FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t /*milliseconds*/) {
    return port(handle) == nullptr ? ft::INVALID_HANDLE : ft::NOT_SUPPORTED;
}

FT_STATUS ComPortDriver::FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length,
                                 std::uint32_t& bytesRead) {
    bytesRead = 0;
    OpenPort* open = port(handle);
    if (open == nullptr) return ft::INVALID_HANDLE;
    if (length == 0) return ft::OK;
    if (buffer == nullptr) return ft::INVALID_PARAMETER;
    // What is waiting, up to `length`; the read never blocks.
    DWORD got = 0;
    if (!::ReadFile(open->file, buffer, length, &got, nullptr)) return LastFailure();
    bytesRead = std::min<std::uint32_t>(got, length);
    return ft::OK;
}

FT_STATUS ComPortDriver::FT_Write(FT_HANDLE handle, const std::uint8_t* buffer,
                                  std::uint32_t length, std::uint32_t& bytesWritten) {
    bytesWritten = 0;
    OpenPort* open = port(handle);
    if (open == nullptr) return ft::INVALID_HANDLE;
    if (length == 0) return ft::OK;
    if (buffer == nullptr) return ft::INVALID_PARAMETER;
    DWORD done = 0;
    const BOOL ok = ::WriteFile(open->file, buffer, length, &done, nullptr);
    const FT_STATUS failure = ok ? ft::OK : LastFailure();
    bytesWritten = std::min<std::uint32_t>(done, length);
    if (bytesWritten == length) return failure;
    // What did not leave in time is dropped: the caller sees a short write and recovers the port.
    ::PurgeComm(open->file, PURGE_TXCLEAR | PURGE_TXABORT);
    return failure == ft::OK ? ft::IO_ERROR : failure;
}
