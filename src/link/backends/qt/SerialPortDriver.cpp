#include "link/backends/qt/SerialPortDriver.h"

#include "link/backends/UsbSerialPorts.h"
#include "platform/PortLock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSerialPort>

#if defined(__linux__)
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace {

// Rounds of fetching arrived bytes per queue query; one round normally takes all of them.
constexpr int kFetchRounds = 8;

// Time a write may take to leave for the device: a base plus about what the bytes need on a
// slow line.
constexpr int kWriteTimeoutBaseMs = 2000;

FT_STATUS StatusOf(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
        return ft::OK;
    case QSerialPort::DeviceNotFoundError:
        return ft::DEVICE_NOT_FOUND;
    case QSerialPort::NotOpenError:
        return ft::DEVICE_NOT_OPENED;
    case QSerialPort::UnsupportedOperationError:
        return ft::NOT_SUPPORTED;
    default:
        return ft::IO_ERROR;
    }
}

// The status of a port operation that reported `ok`: a failure is never reported as FT_OK.
FT_STATUS Outcome(QSerialPort& port, bool ok) {
    if (ok) return ft::OK;
    const FT_STATUS status = StatusOf(port.error());
    return status == ft::OK ? ft::IO_ERROR : status;
}

// Qt's serial port wants an application object on the thread that uses it (no event loop needs
// to run). A program that has none shares one among its drivers while any of them exists.
std::shared_ptr<QCoreApplication> SharedApplication() {
    static std::weak_ptr<QCoreApplication> shared;
    if (std::shared_ptr<QCoreApplication> existing = shared.lock()) return existing;
    if (QCoreApplication::instance() != nullptr) return nullptr;  // the program's own
    static int argc = 1;
    static char name[] = "tracer";
    static char* argv[] = {name, nullptr};
    auto application = std::make_shared<QCoreApplication>(argc, argv);
    shared = application;
    return application;
}

// What the link is told about a port that could not be opened.
OpenRefusal RefusalOf(PortAccess access, const std::string& location) {
    switch (access) {
        case PortAccess::InUse:
            return {OpenRefusal::Reason::InUse, location};
        case PortAccess::PermissionDenied:
            return {OpenRefusal::Reason::PermissionDenied, location};
        case PortAccess::Missing:
            return {OpenRefusal::Reason::PortMissing, location};
        default:
            return {};
    }
}

}  // namespace

// The port, and the lock on its device, which is taken before the port opens and given up
// after it has closed.
struct SerialPortDriver::OpenPort {
    PortLock lock;
    QSerialPort port;

    ~OpenPort() { port.close(); }
};

SerialPortDriver::SerialPortDriver(std::string port, std::string description)
    : SystemSerialDriver(std::move(port), std::move(description)),
      application_(SharedApplication()) {}

SerialPortDriver::~SerialPortDriver() = default;

std::unique_ptr<SystemSerialDriver> CreateSystemSerialDriver(std::string port,
                                                             std::string description) {
    return std::make_unique<SerialPortDriver>(std::move(port), std::move(description));
}

std::vector<SystemSerialDriver::ListedPort> SerialPortDriver::systemPorts() {
    // Only the chip maker's USB devices, as the vendor library would list them; the description
    // is the device's USB product text.
    std::vector<ListedPort> ports;
    for (SerialPortEntry& entry : UsbSerialPortsOf(ft::VENDOR_ID)) {
        ports.push_back({std::move(entry.location), std::move(entry.description)});
    }
    return ports;
}

QSerialPort* SerialPortDriver::port(FT_HANDLE handle) const {
    const auto found = open_.find(handle);
    return found == open_.end() ? nullptr : &found->second->port;
}

FT_STATUS SerialPortDriver::FT_Open(int index, FT_HANDLE& handle) {
    handle = nullptr;
    refuse({});
    const ListedPort* listed = listedPort(index);
    if (listed == nullptr) return ft::DEVICE_NOT_FOUND;
    const std::string location = listed->location;
    auto opened = std::make_unique<OpenPort>();
    // Another program on the same device, under whatever name, is refused here.
    PortAccess access = opened->lock.acquire(location);
    if (access == PortAccess::Granted) {
        QSerialPort& serial = opened->port;
        serial.setPortName(QString::fromStdString(location));
        serial.setBaudRate(QSerialPort::Baud9600);
        serial.setDataBits(QSerialPort::Data8);
        serial.setParity(QSerialPort::NoParity);
        serial.setStopBits(QSerialPort::OneStop);
        serial.setFlowControl(QSerialPort::NoFlowControl);
        if (!serial.open(QIODevice::ReadWrite)) {
            opened->lock.release();
            access = ProbePort(location);
            if (access == PortAccess::Granted) access = PortAccess::Failed;
        }
    }
    if (access != PortAccess::Granted) {
        refuse(RefusalOf(access, location));
        return ft::DEVICE_NOT_OPENED;
    }
    handle = &opened->port;
    open_.emplace(handle, std::move(opened));
    return ft::OK;
}

FT_STATUS SerialPortDriver::FT_Close(FT_HANDLE handle) {
    const auto found = open_.find(handle);
    if (found == open_.end()) return ft::INVALID_HANDLE;
    open_.erase(found);  // the port closes, then its lock is given up
    return ft::OK;
}

FT_STATUS SerialPortDriver::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baud) {
    QSerialPort* serial = port(handle);
    if (serial == nullptr) return ft::INVALID_HANDLE;
    if (baud == 0 || baud > static_cast<std::uint32_t>(INT_MAX)) return ft::INVALID_PARAMETER;
    serial->clearError();
    return Outcome(*serial, serial->setBaudRate(static_cast<qint32>(baud)));
}

FT_STATUS SerialPortDriver::FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                      std::uint8_t stopBits,
                                                      std::uint8_t parity) {
    QSerialPort* serial = port(handle);
    if (serial == nullptr) return ft::INVALID_HANDLE;
    SerialFrame frame;
    const FT_STATUS decoded = DecodeDataCharacteristics(wordLength, stopBits, parity, frame);
    if (decoded != ft::OK) return decoded;
    static constexpr QSerialPort::Parity kParities[] = {
        QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity,
        QSerialPort::MarkParity, QSerialPort::SpaceParity};

    serial->clearError();
    if (!serial->setDataBits(static_cast<QSerialPort::DataBits>(frame.dataBits))) {
        return Outcome(*serial, false);
    }
    if (!serial->setStopBits(frame.twoStopBits ? QSerialPort::TwoStop : QSerialPort::OneStop)) {
        return Outcome(*serial, false);
    }
    return Outcome(*serial, serial->setParity(kParities[static_cast<int>(frame.parity)]));
}

FT_STATUS SerialPortDriver::FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flow,
                                              std::uint8_t /*xon*/, std::uint8_t /*xoff*/) {
    QSerialPort* serial = port(handle);
    if (serial == nullptr) return ft::INVALID_HANDLE;
    SerialFlow decoded;
    const FT_STATUS status = DecodeFlowControl(flow, decoded);
    if (status != ft::OK) return status;
    // Software flow control uses the usual XON and XOFF characters.
    static constexpr QSerialPort::FlowControl kControls[] = {
        QSerialPort::NoFlowControl, QSerialPort::HardwareControl, QSerialPort::SoftwareControl};
    const QSerialPort::FlowControl control = kControls[static_cast<int>(decoded)];
    serial->clearError();
    return Outcome(*serial, serial->setFlowControl(control));
}

FT_STATUS SerialPortDriver::setLine(FT_HANDLE handle, ModemLine line, bool state) {
    const bool dtr = line == ModemLine::Dtr;
    QSerialPort* serial = port(handle);
    if (serial == nullptr) return ft::INVALID_HANDLE;
    serial->clearError();
    const bool ok = dtr ? serial->setDataTerminalReady(state) : serial->setRequestToSend(state);
    // A port without modem control lines (a pseudo-terminal) takes the request silently.
    if (!ok && serial->error() == QSerialPort::UnsupportedOperationError) {
        serial->clearError();
        return ft::OK;
    }
    return Outcome(*serial, ok);
}

FT_STATUS SerialPortDriver::FT_GetModemStatus(FT_HANDLE handle, std::uint32_t& status) {
    QSerialPort* serial = port(handle);
    if (serial == nullptr) return ft::INVALID_HANDLE;
    serial->clearError();
    const QSerialPort::PinoutSignals lines = serial->pinoutSignals();
    const QSerialPort::SerialPortError error = serial->error();
    if (error == QSerialPort::UnsupportedOperationError) {
        // No modem lines on this port: all of them read clear.
        serial->clearError();
        status = 0;
        return ft::OK;
    }
    if (error != QSerialPort::NoError) return Outcome(*serial, false);
    std::uint32_t bits = 0;
    if (lines & QSerialPort::ClearToSendSignal) bits |= ft::MODEM_CTS;
    if (lines & QSerialPort::DataSetReadySignal) bits |= ft::MODEM_DSR;
    if (lines & QSerialPort::RingIndicatorSignal) bits |= ft::MODEM_RI;
    if (lines & QSerialPort::DataCarrierDetectSignal) bits |= ft::MODEM_DCD;
    status = bits;
    return ft::OK;
}

FT_STATUS SerialPortDriver::fetchArrived(QSerialPort& serial) {
    // The port counts only bytes it has taken from the system; take what has arrived without
    // waiting, so that no event loop is needed.
    for (int round = 0; round < kFetchRounds; ++round) {
        serial.clearError();
        const bool fetched = serial.waitForReadyRead(0);
        const FT_STATUS status = StatusOf(serial.error());
        serial.clearError();
        if (status != ft::OK) return status;
        if (!fetched) break;
    }
    return ft::OK;
}

FT_STATUS SerialPortDriver::FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t& bytesWaiting) {
    QSerialPort* serial = port(handle);
    if (serial == nullptr) return ft::INVALID_HANDLE;
    const FT_STATUS status = fetchArrived(*serial);
    if (status != ft::OK) return status;
    const qint64 waiting = serial->bytesAvailable();
    bytesWaiting = waiting <= 0 ? 0u
                                : static_cast<std::uint32_t>(std::min<qint64>(waiting, UINT32_MAX));
    return ft::OK;
}

FT_STATUS SerialPortDriver::FT_Purge(FT_HANDLE handle, std::uint32_t mask) {
    QSerialPort* serial = port(handle);
    if (serial == nullptr) return ft::INVALID_HANDLE;
    QSerialPort::Directions directions;
    if (mask & ft::PURGE_RX) directions |= QSerialPort::Input;
    if (mask & ft::PURGE_TX) directions |= QSerialPort::Output;
    if (!directions) return ft::OK;
    serial->clearError();
    return Outcome(*serial, serial->clear(directions));
}

FT_STATUS SerialPortDriver::FT_Read(FT_HANDLE handle, std::uint8_t* buffer, std::uint32_t length,
                                    std::uint32_t& bytesRead) {
    bytesRead = 0;
    QSerialPort* serial = port(handle);
    if (serial == nullptr) return ft::INVALID_HANDLE;
    if (length == 0) return ft::OK;
    if (buffer == nullptr) return ft::INVALID_PARAMETER;
    if (serial->bytesAvailable() < static_cast<qint64>(length)) {
        const FT_STATUS status = fetchArrived(*serial);
        if (status != ft::OK) return status;
    }
    // What is waiting, up to `length`; the read never blocks.
    const qint64 wanted = std::min<qint64>(serial->bytesAvailable(), length);
    if (wanted <= 0) return ft::OK;
    serial->clearError();
    const qint64 got = serial->read(reinterpret_cast<char*>(buffer), wanted);
    if (got < 0) return Outcome(*serial, false);
    bytesRead = static_cast<std::uint32_t>(got);
    return ft::OK;
}

FT_STATUS SerialPortDriver::FT_SetLatencyTimer(FT_HANDLE handle, std::uint8_t /*milliseconds*/) {
    QSerialPort* serial = port(handle);
    if (serial == nullptr) return ft::INVALID_HANDLE;
#if defined(__linux__)
    const int fd = static_cast<int>(serial->handle());
    serial_struct settings{};
    if (::ioctl(fd, TIOCGSERIAL, &settings) != 0) {
        return errno == ENOTTY || errno == EINVAL ? ft::NOT_SUPPORTED : ft::IO_ERROR;
    }
    if (settings.flags & ASYNC_LOW_LATENCY) return ft::OK;
    settings.flags |= ASYNC_LOW_LATENCY;
    if (::ioctl(fd, TIOCSSERIAL, &settings) != 0) {
        return errno == ENOTTY || errno == EINVAL ? ft::NOT_SUPPORTED : ft::IO_ERROR;
    }
    return ft::OK;
#else
    return ft::NOT_SUPPORTED;
#endif
}

FT_STATUS SerialPortDriver::FT_Write(FT_HANDLE handle, const std::uint8_t* buffer,
                                     std::uint32_t length, std::uint32_t& bytesWritten) {
    bytesWritten = 0;
    QSerialPort* serial = port(handle);
    if (serial == nullptr) return ft::INVALID_HANDLE;
    if (length == 0) return ft::OK;
    if (buffer == nullptr) return ft::INVALID_PARAMETER;

    serial->clearError();
    const qint64 queued = serial->write(reinterpret_cast<const char*>(buffer), length);
    if (queued != static_cast<qint64>(length)) {
        const FT_STATUS status = Outcome(*serial, false);
        serial->clear(QSerialPort::Output);
        return status;
    }
    // Hand the bytes to the system at once so that they leave now, not at the next event.
    const int timeoutMs = kWriteTimeoutBaseMs + static_cast<int>(std::min<std::uint32_t>(length, 1u << 20));
    QDeadlineTimer deadline(timeoutMs);
    bool ok = serial->flush() || serial->bytesToWrite() == 0;
    while (ok && serial->bytesToWrite() > 0 && !deadline.hasExpired()) {
        ok = serial->waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
    }
    const qint64 left = serial->bytesToWrite();
    if (left > 0) {
        // What did not leave is dropped: the caller sees a short write and recovers the port.
        const FT_STATUS status = Outcome(*serial, false);
        serial->clear(QSerialPort::Output);
        bytesWritten = static_cast<std::uint32_t>(length - std::min<qint64>(left, length));
        return status;
    }
    bytesWritten = length;
    return ft::OK;
}
