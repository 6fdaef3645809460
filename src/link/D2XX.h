#pragma once

#include "link/FrameBuffers.h"
#include "link/FtdiDriver.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class Clock;
class Panel;

// Statuses of D2XX::ReadResponse.
namespace read_status {
enum : std::int16_t {
    Received = 0,      // an answer arrived
    NoAnswer = 1,      // nothing arrived within the time-out
    DriverFailed = 2,  // a driver call failed
};
}  // namespace read_status

// Wanted output lines and last read input lines of one port.
struct PortLineState {
    bool DTR = false;
    bool RTS = false;
    bool DCD = false;
    bool CTS = false;
    bool DSR = false;
};

// Says whether RxBuf[0 .. RxLen-1] already holds the whole answer a read waits for.
using AnswerComplete = std::function<bool(const FrameBuffers&)>;

// The link to the interface cradle: the port table, discovery, port set-up, recovery, and the
// two primitives that move bytes (WriteFrame, ReadResponse). Only slot 0 is ever opened.
class D2XX {
public:
    static constexpr int Slots = 5;

    D2XX(FtdiDriver& driver, Clock& clock, Panel& panel, FrameBuffers& buffers,
         std::uint16_t interfaceProductIdBase = ft::DEFAULT_PRODUCT_ID_BASE);

    // Port table.
    std::array<FT_HANDLE, Slots> FtHandle{};
    std::array<bool, Slots> PortOpen{};
    std::array<std::string, Slots> DeviceDescription;
    std::array<PortLineState, Slots> PortLines{};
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
    bool WriteFrame(int index, bool purgeBefore, bool purgeAfter, bool leadByte);
    // Collects the answer into RxBuf/RxLen: a read_status. Without `complete` the answer ends
    // when the line falls quiet.
    // With it (fast pacing) the queue is polled in short steps and the read ends as soon as
    // `complete` accepts the bytes after the echo; an answer it never accepts still ends when
    // the line falls quiet for as long as without it.
    std::int16_t ReadResponse(int index, float timeOut, bool skipEcho, bool fastSkip,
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
    static bool validSlot(int index) { return index >= 0 && index < Slots; }
    // The box about missing devices, shown once until NoDeviceMsgShown is cleared.
    void showNoDeviceMessage();
    // The steps of OpenInterface after the hourglass has been put up.
    bool openInterfaceSteps();
    // One attempt of WriteFrame; False when the attempt failed and recovery may help.
    bool writeFrameAttempt(int index, bool purgeBefore, bool purgeAfter, bool leadByte);
    // The steps of ReadResponse; status as ReadResponse.
    std::int16_t readResponseSteps(int index, float timeOut, bool skipEcho, bool fastSkip,
                                   const AnswerComplete& complete);
    // Waits between queue polls: the time-out when it is shorter than 0.25 s, else 0.25 s.
    void pollWait(float timeOut);
    // Fast pacing after a chunk: polls until bytes wait (`waiting` > 0) or the line has been
    // quiet as long as the standard read would wait; false when a queue query failed.
    bool awaitMoreBytes(FT_HANDLE handle, float timeOut, std::uint32_t& waiting);
    void storeStatus(FT_STATUS status) { FtStatus = static_cast<std::int32_t>(status); }
    // Takes the driver's reason for the open or listing that just failed; clears it (nothing).
    void noteRefusal();
    void clearRefusal();

    FtdiDriver& driver_;
    Clock& clock_;
    Panel& panel_;
    FrameBuffers& buf_;
    std::uint16_t productIdBase_;
};
