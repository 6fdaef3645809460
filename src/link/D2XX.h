#pragma once

#include "link/AnswerReader.h"
#include "link/DriverCall.h"
#include "link/FrameBuffers.h"
#include "link/FtdiDriver.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

class Clock;
class ErrorLog;
class Panel;

// Wanted output lines and last read input lines of one port.
struct PortLineState {
    bool DTR = false;
    bool RTS = false;
    bool DCD = false;
    bool CTS = false;
    bool DSR = false;
};

// How WriteFrame sends the frame in TxBuf: by default the receive queue is emptied first, the
// frame goes out as it is and its echo stays in the queue for the read to skip.
struct WriteOptions {
    bool purgeBefore = true;  // empty the receive queue before the frame
    bool purgeEcho = false;   // purge the cradle's echo of the frame after it
    bool leadByte = false;    // send the lead byte on its own ahead of the frame

    WriteOptions purgingEcho() const {
        WriteOptions options = *this;
        options.purgeEcho = true;
        return options;
    }
    WriteOptions withLeadByte(bool on = true) const {
        WriteOptions options = *this;
        options.leadByte = on;
        return options;
    }
};

// The link to the interface cradle: the port table, discovery, port set-up, recovery, and the
// two primitives that move bytes (WriteFrame, ReadResponse). Only slot 0 is ever opened.
class D2XX {
public:
    static constexpr int kSlots = 5;

    // `log`, when given, takes one entry per run for each optional driver call the driver
    // refuses (the latency timer, the time-outs, the product IDs): the link works on without them.
    D2XX(FtdiDriver& driver, Clock& clock, Panel& panel, FrameBuffers& buffers,
         std::uint16_t interfaceProductIdBase = ft::DEFAULT_PRODUCT_ID_BASE,
         ErrorLog* log = nullptr);

    // Port table.
    std::array<FT_HANDLE, kSlots> FtHandle{};
    std::array<bool, kSlots> PortOpen{};
    std::array<std::string, kSlots> DeviceDescription;
    std::array<PortLineState, kSlots> PortLines{};
    std::int32_t DeviceCount = 0;
    std::int32_t FtStatus = 0;
    bool NoDeviceMsgShown = false;
    // Why the last discovery could not open the interface, when the driver could tell (see
    // FtdiDriver::LastOpenRefusal); InterfaceInUse is set when another program holds it.
    OpenRefusal Refusal;
    bool InterfaceInUse = false;

    bool OpenInterface();
    bool ConfigurePort(int index);
    bool ReadModemStatus(int index);
    bool SetControlLines(int index);
    bool RecoverInterface();
    bool ReloadDriver();

    // Sends TxBuf[0 .. TxLen-1] on slot `index`.
    bool WriteFrame(int index, const WriteOptions& options);
    // Collects the answer into RxBuf/RxLen: a read_status. Without `complete` the answer ends
    // when the line falls quiet.
    // With it (fast pacing) the queue is polled in short steps and the read ends as soon as
    // `complete` accepts the bytes after the echo; an answer it never accepts still ends when
    // the line falls quiet for as long as without it.
    std::int16_t ReadResponse(int index, float timeOut, EchoSkip echo,
                              const AnswerComplete& complete = nullptr);

    // Closes every open slot (Exit, unload, Refresh USB).
    void CloseAll();

    // Told, after each piece of an answer that ReadResponse collects, how many answer bytes
    // (after the echo) it holds so far; for progress shown while a long answer comes in.
    std::function<void(std::int32_t received)> onAnswerBytes;

    // Once the clock is cancelled (Ctrl-C, Exit) the link makes no driver call but CloseAll:
    // opening, recovery, writes and reads fail at once.

private:
    // The slot's index is inside the port table.
    static bool validSlot(int index) { return index >= 0 && index < kSlots; }
    // The box about missing devices, shown once until NoDeviceMsgShown is cleared.
    void showNoDeviceMessage();

    // The steps of OpenInterface after the hourglass has been put up.
    bool openInterfaceSteps();
    // Lists the number of devices into DeviceCount; a failed listing keeps the last count.
    void countDevices();
    // Slot 0, already open, still answers; otherwise it is closed.
    bool openPortAnswers();
    // Lists the devices' descriptions and picks the interface: its index, or -1 when none can
    // be opened (a listing that failed, or too many interfaces, with its box).
    int chooseInterface();
    // Lists the description of device `index` (the first device once more after a pause when
    // its listing failed); false when the first device cannot be listed.
    bool listDescription(int index);
    // The box about too many interfaces, with slot 0 left closed; -1.
    int refuseTooMany(const char* text);
    // Opens device `index` into slot 0, configures it and raises its lines.
    bool openSlotZero(int index);
    // Before the first listing: tells the driver the cradles' product IDs it may not know.
    void announceProductIds();
    // On a configured port: a short latency timer and a write time-out, where the driver has them.
    void tunePort(FT_HANDLE handle);
    // After a reload and rescan: lists until a device is there again or the wait is over; the
    // count, 0 when none came back.
    std::uint32_t awaitReenumeration();
    // An optional call's status: a refusal other than "not supported" is noted once per run.
    void noteOptionalCall(DriverCall call, FT_STATUS status);

    // One attempt of WriteFrame; False when the attempt failed and recovery may help.
    bool writeFrameAttempt(int index, const WriteOptions& options);
    // Purges the receive queue until it is empty; false when that fails or takes too long.
    bool emptyReceiveQueue(FT_HANDLE handle);
    // Drops the `echoBytes` bytes of the echo of a frame written at `writtenAt` from a receive
    // queue that was empty before it, once they are in (or overdue); false when a driver call
    // failed.
    bool dropEcho(FT_HANDLE handle, std::uint32_t echoBytes, double writtenAt);

    void storeStatus(FT_STATUS status) { FtStatus = static_cast<std::int32_t>(status); }
    // Takes the driver's reason for the open or listing that just failed; clears it (nothing).
    void noteRefusal();
    void clearRefusal();

    FtdiDriver& driver_;
    Clock& clock_;
    Panel& panel_;
    FrameBuffers& buf_;
    std::uint16_t productIdBase_;
    ErrorLog* log_;
    bool productIdsAnnounced_ = false;
    std::set<DriverCall> refusalsNoted_;
};
