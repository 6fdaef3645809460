#pragma once

#include "link/DriverCall.h"
#include "link/FtdiDriver.h"
#include "sim/UsbChip.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Clock;
class SimByteStream;
class SimTracer;

// The simulated interface cradle: an FtdiDriver that behaves like the real hardware. Bytes move
// at 14400 baud (10 bits a byte) on the clock; the cradle echoes every byte written and ends the
// echo of a frame with "HV"; the tracer in the cradle answers after its processing delay.
// Works on any Clock: byte arrival is computed from the clock's time. The cradle understands the
// PC only at 14400 baud, 8 data bits, 1 stop bit, no parity (see PortState). The line itself is a
// SimByteStream, and the bytes back reach the computer through the cradle's USB chip (UsbChip:
// held until a packet fills or its latency timer runs out, 16 ms unless set); this class is
// their driver face: devices, handles, plugging, forced call failures and the record of what
// was written.
class SimCradle : public FtdiDriver {
public:
    explicit SimCradle(Clock& clock);
    ~SimCradle() override;

    // --- The devices the driver lists -------------------------------------------------------
    // Descriptions of the listed devices; the cradle with the tracer is the one at cradleIndex
    // (the others open and configure but nothing answers on them).
    void setDevices(std::vector<std::string> descriptions, int cradleIndex = 0);
    // Unplugged: the listing counts no device and every open handle fails with an I/O error.
    // Plugged in again, the devices come back to the listing only once the system has enumerated
    // them (see setReenumerationDelay).
    void setPlugged(bool plugged);
    bool plugged() const;
    // How long the devices are missing from the listing (and cannot be opened) after a plug-in,
    // FT_Reload or FT_Rescan, as while the system enumerates them again: 1.5 s unless set.
    // FT_Reload also makes the handles open before it stale.
    void setReenumerationDelay(double seconds);

    // --- The tracer ---------------------------------------------------------------------------
    SimTracer& tracer();
    // No tracer in the cradle: frames are echoed, nothing answers.
    void setTracerPresent(bool present);
    bool tracerPresent() const;
    // The technician's hands at a later moment (clock time): the tracer is taken out, or `next`
    // is put in (in place of whatever tracer the cradle held). Moves happen in time order.
    void takeTracerOutAt(double time);
    void putTracerInAt(double time, SimTracer next);

    // --- The USB chip ---------------------------------------------------------------------------
    // Its latency timer and the timer's phase (UsbChip::setLatencyTimerMs, setTimerPhase).
    UsbChip& chip();
    // How far FT_Purge of the receive side reaches: the driver the cradle stands in for. By
    // default the system's serial driver's (UsbChip::PurgeReach::Computer); the vendor's library
    // also clears the chip (ChipAndComputer), and its FT_SetLatencyTimer sets the chip's timer.
    void setPurgeReach(UsbChip::PurgeReach reach);
    UsbChip::PurgeReach purgeReach() const;

    // --- Fault knobs (each applies to the next `count` answers or calls) -----------------------
    void dropAnswers(int count);                       // the tracer stays silent
    void delayAnswers(int count, double seconds);      // the answer comes `seconds` later
    void garbleAnswers(int count);                     // the answer's checksum is wrong
    void truncateAnswers(int count, int missingBytes = 1);  // the answer is short
    // The driver call fails the next `count` times with `status`.
    void failCall(DriverCall call, int count, FT_STATUS status = ft::IO_ERROR);
    // The cradle is unplugged right after the `frames`-th frame from now has been written.
    void unplugAfterFrames(int frames);
    // Until called again with Reason::None, FT_Open fails with FT_DEVICE_NOT_OPENED and the
    // driver gives `refusal` as the reason, as when another program holds the cradle or the user
    // may not open it.
    void refuseOpen(OpenRefusal refusal);

    // --- What happened on the wire -------------------------------------------------------------
    struct WireWrite {
        double time;                      // clock time of the FT_Write
        std::vector<std::uint8_t> bytes;  // the bytes written
    };
    const std::vector<WireWrite>& writes() const;
    int callCount(DriverCall call) const;
    void clearRecord();

    // --- The ports ---------------------------------------------------------------------------------
    // Settings of a listed device as the driver calls left them (reset to 9600 baud, 8 data bits,
    // 1 stop bit, no parity and lines down at every open). Bytes reach the cradle only at 14400
    // baud, 8 data bits, 1 stop bit, no parity; otherwise they are lost on the way.
    struct PortState {
        bool open = false;
        std::uint32_t baud = 9600;
        std::uint8_t wordLength = 8;
        std::uint8_t stopBits = 0;
        std::uint8_t parity = 0;
        std::uint16_t flow = 0;
        bool dtr = false;
        bool rts = false;
        std::uint8_t latencyTimerMs = 16;  // the chip's default until FT_SetLatencyTimer
        std::uint32_t readTimeoutMs = 0;   // 0: none set (FT_SetTimeouts)
        std::uint32_t writeTimeoutMs = 0;
    };
    PortState portState(int deviceIndex) const;
    // The latency timer of the cradle the tracer sits in, as the last FT_SetLatencyTimer on it
    // since it was opened left it.
    std::uint8_t latencyTimerMs() const;
    // Handles given out and not yet closed (on any device, stale ones included).
    int openHandles() const;
    // The line to the cradle, for looking at what is on the way.
    SimByteStream& stream();

    // --- FtdiDriver -----------------------------------------------------------------------------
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
    // Not supported, as by the vendor's library on Windows.
    FT_STATUS FT_SetVIDPID(std::uint32_t vendorId, std::uint32_t productId) override;
    OpenRefusal LastOpenRefusal() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
