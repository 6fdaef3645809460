#pragma once

#include "link/FtdiDriver.h"

#include <memory>
#include <string>
#include <vector>

// What the drivers on the operating system's serial ports share, whatever the system: the
// listing and the meaning of the line-setting codes of the driver interface.
//
// The listing holds the USB serial ports of the chip maker's vendor ID, in the order of their
// names, each described by its USB product text; with a configured port only that port is
// listed. Each system's driver supplies its ports and does the port work.
class SystemSerialDriver : public FtdiDriver {
public:
    // One entry of the listing.
    struct ListedPort {
        std::string location;     // what the port is opened by
        std::string description;  // what the listing reports
    };
    // The listing as the last count listing (or reload, rescan) left it.
    const std::vector<ListedPort>& listing() const { return listing_; }

    FT_STATUS FT_ListDevicesCount(std::uint32_t& count) override;
    FT_STATUS FT_ListDevicesByIndex(std::uint32_t index, char (&description)[256]) override;
    // Nothing to reload or rescan for the system's serial driver: the ports are listed afresh.
    FT_STATUS FT_Reload(std::uint16_t vendorId, std::uint16_t productId) override;
    FT_STATUS FT_Rescan() override;
    // The system's ports have their own write time-out (the drivers give up on a write that
    // does not leave in time): accepted and left to them.
    FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                             std::uint32_t writeTimeoutMs) override;
    // Not supported: the listing takes every product ID of the chip maker.
    FT_STATUS FT_SetVIDPID(std::uint32_t vendorId, std::uint32_t productId) override;
    // Why the last open failed, when the system could tell; a new listing forgets it.
    OpenRefusal LastOpenRefusal() const override { return refusal_; }
    // The modem control lines, each driven by the system's driver through setLine.
    FT_STATUS FT_SetDtr(FT_HANDLE handle) final { return setLine(handle, ModemLine::Dtr, true); }
    FT_STATUS FT_ClrDtr(FT_HANDLE handle) final { return setLine(handle, ModemLine::Dtr, false); }
    FT_STATUS FT_SetRts(FT_HANDLE handle) final { return setLine(handle, ModemLine::Rts, true); }
    FT_STATUS FT_ClrRts(FT_HANDLE handle) final { return setLine(handle, ModemLine::Rts, false); }

protected:
    // `port` empty: list the system's ports. Otherwise list only `port`, described by
    // `description` (the port's name when that is empty).
    SystemSerialDriver(std::string port, std::string description);

    enum class ModemLine { Dtr, Rts };

    // The system's USB serial ports of the chip maker's vendor ID, in any order.
    virtual std::vector<ListedPort> systemPorts() = 0;
    // Sets (`state` true) or clears one modem control line of an open port; a port without such
    // lines takes the request silently.
    virtual FT_STATUS setLine(FT_HANDLE handle, ModemLine line, bool state) = 0;
    // The listed port FT_Open's `index` names (listing first when nothing was listed yet), or
    // nullptr when there is none.
    const ListedPort* listedPort(int index);
    // Notes why an open failed (or, with an empty refusal, that nothing stood in its way).
    void refuse(OpenRefusal refusal) { refusal_ = std::move(refusal); }

private:
    void enumerate();

    std::string configuredPort_;
    std::string configuredDescription_;
    std::vector<ListedPort> listing_;
    bool listed_ = false;
    OpenRefusal refusal_;
};

// The serial driver of this system (built with exactly one of them).
std::unique_ptr<SystemSerialDriver> CreateSystemSerialDriver(std::string port,
                                                             std::string description);

// The line settings that the codes of FT_SetDataCharacteristics and FT_SetFlowControl ask for.
enum class SerialParity { None, Odd, Even, Mark, Space };
enum class SerialFlow { None, RtsCts, XonXoff };

struct SerialFrame {
    int dataBits = 8;
    bool twoStopBits = false;
    SerialParity parity = SerialParity::None;
};

// FT_OK with `frame` set, or INVALID_PARAMETER for codes no port can take.
FT_STATUS DecodeDataCharacteristics(std::uint8_t wordLength, std::uint8_t stopBits,
                                    std::uint8_t parity, SerialFrame& frame);
// FT_OK with `flow` set; NOT_SUPPORTED for DTR/DSR handshaking, INVALID_PARAMETER for an unknown
// word.
FT_STATUS DecodeFlowControl(std::uint16_t word, SerialFlow& flow);
